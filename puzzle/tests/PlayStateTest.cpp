#include <gtest/gtest.h>

#include "PuzzleScene.h"
#include "game/GameplayStateMachine.h"
#include "puzzle/HoldState.h"
#include "puzzle/PlacingState.h"
#include "puzzle/SelectState.h"
#include "puzzle/TargetingState.h"

using namespace puzzletest;

namespace {

// Three rods: rope 0 from rod 0 (bottom) to rod 1, rope 1 from rod 0 (top) to rod 2.
struct PlayFixture : ::testing::Test {
    PuzzleScene s;
    Rod* rods[3] = {};
    Rope* ropes[2] = {};
    GameplayStateMachine* machine = nullptr;

    void SetUp() override {
        for (int i = 0; i < 3; ++i) rods[i] = &s.AddRod(i, {(i - 1) * 0.7f, kRodBase, 0.0f});
        ropes[0] = &s.AddRope(0, {PuzzleScene::Anchor(*rods[0], 0), PuzzleScene::Anchor(*rods[1], 0)}, 2.0f);
        ropes[1] = &s.AddRope(1, {PuzzleScene::Anchor(*rods[0], 1), PuzzleScene::Anchor(*rods[2], 0)}, 2.0f);
        s.Put(*ropes[0], 0, *rods[0], 0);
        s.Put(*ropes[0], 1, *rods[1], 0);
        s.Put(*ropes[1], 0, *rods[0], 1);
        s.Put(*ropes[1], 1, *rods[2], 0);

        tu::GameObject& m = s.scene.CreateObject("States");
        m.SetActive(false);
        machine = &m.AddComponent<GameplayStateMachine>();
        const auto state = [&](const char* name, auto tag) {
            tu::GameObject& o = s.scene.CreateObject(name, &m);
            o.AddComponent<std::remove_pointer_t<decltype(tag)>>();
            return tu::Ref<tu::GameObject>(&o);
        };
        machine->SelectState = state("SelectState", static_cast<SelectState*>(nullptr));
        machine->HoldState = state("HoldState", static_cast<HoldState*>(nullptr));
        machine->TargetingState = state("TargetingState", static_cast<TargetingState*>(nullptr));
        machine->PlacingState = state("PlacingState", static_cast<PlacingState*>(nullptr));
        machine->defaultState = machine->SelectState;
        s.gm->GameStateMachine = machine;
        m.SetActive(true);
    }
    std::string Current() const { return machine->currentState() ? machine->currentState()->name : "none"; }
    void Frames(int n) { s.engine.Advance(n / 60.0); }
};

TEST_F(PlayFixture, TapTapMovesTheTopEndCountsOnceAndSolvesTheTargetRod) {
    s.Tap(*rods[0]);
    s.Tap(*rods[2]);  // faster than the lift
    Frames(120);
    EXPECT_EQ(Current(), "SelectState");
    EXPECT_EQ(s.gm->Handle_Move, 1);
    EXPECT_EQ(s.gm->DuplicateMove, 0);
    ASSERT_TRUE(rods[2]->Paths[1].IsFull());
    EXPECT_EQ(rods[2]->Paths[1].Handle->RopeHandle.get(), ropes[1]->Handles[0].get());
    EXPECT_FALSE(rods[0]->Paths[1].IsFull());
    EXPECT_TRUE(ropes[1]->IsFinished());  // rod 2 now holds both ends of rope 1
    EXPECT_FALSE(ropes[0]->IsFinished());
}

TEST_F(PlayFixture, PuttingTheEndBackCostsNoMoveAndAFullRodKeepsItInTheAir) {
    s.Tap(*rods[0]);
    Frames(40);  // lifted; the release during the lift leads to targeting
    EXPECT_EQ(Current(), "TargetingState");
    // Rod 0 is not full (its top slot was just left), so tapping it puts the end back.
    s.Tap(*rods[0]);
    Frames(90);
    EXPECT_EQ(Current(), "SelectState");
    EXPECT_EQ(s.gm->Handle_Move, 1);
    EXPECT_EQ(s.gm->DuplicateMove, 1);
    EXPECT_TRUE(rods[0]->Paths[1].IsFull());

    // Fill rod 1 to the top: a tap on it plays the warning and the end waits for another target.
    for (int slot = 1; slot < kSlots; ++slot)
        rods[1]->Paths[size_t(slot)].Handle = Handle(ropes[0]->Handles[1].get());
    s.Tap(*rods[0]);
    Frames(40);
    s.Tap(*rods[1]);
    Frames(10);
    EXPECT_EQ(Current(), "TargetingState");
    EXPECT_EQ(tu::Haptics::Global().Recent().back(), tu::HapticPattern::Warning);
    EXPECT_TRUE(InputManager::RodQueue().empty());
}

TEST_F(PlayFixture, ATapOnAChainedEndIsRefusedAndDropsTheQueue) {
    rods[1]->SetLockedHandles(true);
    // Both taps queue before the select state looks.
    machine->gameObject().SetActive(false);
    s.Tap(*rods[1]);
    s.Tap(*rods[2]);
    ASSERT_EQ(InputManager::RodQueue().size(), 2u);
    machine->gameObject().SetActive(true);
    Frames(30);
    EXPECT_EQ(Current(), "SelectState");
    EXPECT_TRUE(rods[1]->Paths[0].IsFull());
    EXPECT_TRUE(s.controller->mMoveDatas.empty());
    EXPECT_TRUE(InputManager::RodQueue().empty());
    EXPECT_EQ(tu::Haptics::Global().Recent().back(), tu::HapticPattern::Failure);
}

TEST_F(PlayFixture, AHeldEndFollowsTheFingerAndDropsOnTheRodUnderIt) {
    auto& pointer = tu::Pointer::Main();
    pointer.Queue(tu::Pointer::Phase::Move, s.RodPoint(*rods[0]));
    pointer.Queue(tu::Pointer::Phase::Down, s.RodPoint(*rods[0]));
    Frames(40);
    EXPECT_EQ(Current(), "HoldState");
    pointer.Queue(tu::Pointer::Phase::Move, s.RodPoint(*rods[2]));
    Frames(5);
    pointer.Queue(tu::Pointer::Phase::Up, s.RodPoint(*rods[2]));
    Frames(120);
    EXPECT_EQ(Current(), "SelectState");
    EXPECT_EQ(s.gm->Handle_Move, 1);
    EXPECT_TRUE(rods[2]->Paths[1].IsFull());
    EXPECT_TRUE(ropes[1]->IsFinished());
}

// The next move made while the last one is still landing (a dragged end dropping into its slot, a
// tapped end flying and lowering) is played once it has landed, however its taps fall: the first tap's
// finger has long left the screen, so the end it lifts waits for its target (or goes where a quick drag
// let go) instead of following a finger that is not there and dropping back home.
struct NextMoveCase {
    const char* name;
    bool dragged;                       // the first move: dragged from rod 0 to rod 2, else tapped
    int firstTapAfter, secondTapAfter;  // frames after the release (or the target tap), after the first tap
    bool flick = false;                 // the next move a quick drag from rod 0 to rod 1 instead of two taps
};

struct NextMoveFixture : PlayFixture, ::testing::WithParamInterface<NextMoveCase> {};

TEST_P(NextMoveFixture, MovesMadeWhileTheLastMoveLandsArePlayedAfterIt) {
    const NextMoveCase& c = GetParam();
    auto& pointer = tu::Pointer::Main();
    if (c.dragged) {
        pointer.Queue(tu::Pointer::Phase::Move, s.RodPoint(*rods[0]));
        pointer.Queue(tu::Pointer::Phase::Down, s.RodPoint(*rods[0]));
        Frames(40);
        ASSERT_EQ(Current(), "HoldState");
        pointer.Queue(tu::Pointer::Phase::Move, s.RodPoint(*rods[2]));
        Frames(5);
        pointer.Queue(tu::Pointer::Phase::Up, s.RodPoint(*rods[2]));
    } else {
        s.Tap(*rods[0]);
        Frames(40);
        ASSERT_EQ(Current(), "TargetingState");
        s.Tap(*rods[2]);
    }
    Frames(c.firstTapAfter);
    ASSERT_NE(Current(), "SelectState") << "the last move landed before the next one";
    if (c.flick) {
        pointer.Queue(tu::Pointer::Phase::Move, s.RodPoint(*rods[0]));
        pointer.Queue(tu::Pointer::Phase::Down, s.RodPoint(*rods[0]));
        pointer.Queue(tu::Pointer::Phase::Move, s.RodPoint(*rods[1]));
        pointer.Queue(tu::Pointer::Phase::Up, s.RodPoint(*rods[1]));
        Frames(4);
        ASSERT_NE(Current(), "SelectState") << "the last move landed during the flick";
    } else {
        s.Tap(*rods[0]);
        Frames(c.secondTapAfter);
        s.Tap(*rods[1]);
    }
    for (int f = 0; f < 240; ++f) Frames(1);
    EXPECT_EQ(s.gm->Handle_Move, 2);
    EXPECT_EQ(s.gm->DuplicateMove, 0) << "an end went back home";
    EXPECT_TRUE(ropes[1]->IsFinished()) << "the first move";
    EXPECT_TRUE(ropes[0]->IsFinished()) << "the second move";
}

INSTANTIATE_TEST_SUITE_P(Landing, NextMoveFixture,
                         ::testing::Values(NextMoveCase{"DropThenBothTapsAtOnce", true, 2, 0},
                                           NextMoveCase{"DropThenBothTapsDuringIt", true, 10, 20},
                                           NextMoveCase{"DropThenTheTargetAfterTheLift", true, 30, 60},
                                           NextMoveCase{"FlightThenTheTargetDuringTheLift", false, 20, 15},
                                           NextMoveCase{"FlightThenTheTargetAfterTheLift", false, 20, 60},
                                           NextMoveCase{"FlightThenAQuickDrag", false, 20, 0, true},
                                           NextMoveCase{"DropThenAQuickDrag", true, 10, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tap made while the last move lands lifts its end once the move is in; a mouse that has since
// wandered over another rod (hovering, not pressed) does not make that rod the target: the end waits.
TEST_F(PlayFixture, AMouseHoveringOverARodAfterAnEarlyTapDoesNotAimTheEnd) {
    s.Tap(*rods[0]);
    Frames(40);
    ASSERT_EQ(Current(), "TargetingState");
    s.Tap(*rods[2]);
    Frames(20);
    ASSERT_NE(Current(), "SelectState");
    s.Tap(*rods[0]);
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, s.RodPoint(*rods[1]));
    for (int f = 0; f < 240; ++f) Frames(1);
    EXPECT_EQ(Current(), "TargetingState") << "the end did not wait for its target";
    EXPECT_EQ(s.gm->Handle_Move, 1);
    EXPECT_FALSE(ropes[0]->IsFinished());
}

// A quick drag: pressed on rod 0, slid and released before the end is up. Released over another rod,
// that rod is the target, as if it had been tapped; over the rod it came from or over the floor, the end
// waits in the air for a tapped target.
struct QuickDragCase {
    const char* name;
    int releaseOver;  // rod index, or -1 for the floor beside the rods
    bool lands;
};

struct QuickDragFixture : PlayFixture, ::testing::WithParamInterface<QuickDragCase> {};

TEST_P(QuickDragFixture, AReleaseDuringTheLiftNamesTheRodUnderTheFinger) {
    const QuickDragCase& c = GetParam();
    auto& pointer = tu::Pointer::Main();
    const glm::vec2 from = s.RodPoint(*rods[0]);
    const glm::vec2 to =
        c.releaseOver >= 0 ? s.RodPoint(*rods[c.releaseOver]) : from + glm::vec2(0.0f, 400.0f);
    pointer.Queue(tu::Pointer::Phase::Move, from);
    pointer.Queue(tu::Pointer::Phase::Down, from);
    Frames(3);
    ASSERT_EQ(Current(), "SelectState");  // still rising
    pointer.Queue(tu::Pointer::Phase::Move, to);
    Frames(2);
    pointer.Queue(tu::Pointer::Phase::Up, to);
    for (int f = 0; f < 150; ++f) Frames(1);  // frame by frame: one long frame runs only capped steps
    if (c.lands) {
        EXPECT_EQ(Current(), "SelectState");
        EXPECT_EQ(s.gm->Handle_Move, 1);
        EXPECT_TRUE(ropes[1]->IsFinished());  // rod 2 holds both its ends now
    } else {
        EXPECT_EQ(Current(), "TargetingState");
        EXPECT_EQ(s.gm->Handle_Move, 0);
        EXPECT_FALSE(rods[0]->Paths[1].IsFull());
        EXPECT_FALSE(ropes[1]->IsFinished());
    }
}

INSTANTIATE_TEST_SUITE_P(ReleasedOver, QuickDragFixture,
                         ::testing::Values(QuickDragCase{"AnotherRod", 2, true},
                                           QuickDragCase{"TheSameRod", 0, false},
                                           QuickDragCase{"TheFloor", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the renderer draws the rope's pinned end particle in this frame: the last two physics states
// blended by how far game time has run past the last step.
glm::vec3 DrawnEndParticle(PuzzleScene& s, const Rope& rope, int end) {
    const tu::physics::Solver& solver = s.solver->solver();
    const auto i = size_t(solver.AttachmentParticle(rope.Actor->actorId(), end));
    const float alpha = float(s.engine.clock().fixedStepFraction());
    return solver.PreviousPositions()[i] + (solver.Positions()[i] - solver.PreviousPositions()[i]) * alpha;
}

// The ring (the end object, its collar drawn around its origin) and the rope's end stay together in
// every frame of a lift, a drag or a flight, and the landing: never more than one rope radius apart.
// Rope 1's end 0 is the top end on rod 0; it goes to rod 2.
struct RingFixture : PlayFixture, ::testing::WithParamInterface<bool> {
    float worst = 0.0f;
    int frames = 0;
    void Frame() {
        s.engine.Frame(1.0 / 60);
        if (ropes[1]->IsFinished()) return;  // shrinking away once rod 2 holds both its ends
        const glm::vec3 ring = ropes[1]->Handles[0]->transform().position();
        worst = std::max(worst, glm::distance(ring, DrawnEndParticle(s, *ropes[1], 0)));
        ++frames;
    }
};

TEST_P(RingFixture, TheRingStaysOnTheRopesEndInEveryFrame) {
    const bool drag = GetParam();
    auto& pointer = tu::Pointer::Main();
    const glm::vec2 from = s.RodPoint(*rods[0]), to = s.RodPoint(*rods[2]);
    pointer.Queue(tu::Pointer::Phase::Move, from);
    pointer.Queue(tu::Pointer::Phase::Down, from);
    if (drag) {
        for (int i = 0; i < 30; ++i) Frame();  // lifted while held
        // The finger sweeps over to rod 2 in two thirds of a second, comes halfway back, returns to
        // rod 2 and rests there before letting go.
        for (int i = 1; i <= 80; ++i) {
            const float t = float(i) / 40.0f;
            const float u = t <= 1.0f ? t : t <= 1.5f ? 2.0f - t : t - 1.0f;
            pointer.Queue(tu::Pointer::Phase::Move, from + (to - from) * std::min(u, 1.0f));
            Frame();
        }
        for (int i = 0; i < 20; ++i) Frame();
        pointer.Queue(tu::Pointer::Phase::Up, to);
    } else {
        pointer.Queue(tu::Pointer::Phase::Up, from);
        for (int i = 0; i < 30; ++i) Frame();
        pointer.Queue(tu::Pointer::Phase::Move, to);
        pointer.Queue(tu::Pointer::Phase::Down, to);
        pointer.Queue(tu::Pointer::Phase::Up, to);
    }
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(Current(), "SelectState");
    EXPECT_TRUE(ropes[1]->IsFinished());  // rod 2 got the end: both of rope 1's ends are there
    EXPECT_LT(worst, kRopeRadius) << "over " << frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(DragAndTap, RingFixture, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Drag" : "TapAndFly"; });

TEST_F(PlayFixture, AfterThreeIdleChecksAndTwoSecondsTheSolverSleepsUntilTheNextTap) {
    Frames(60 * 4);  // 3 × 0.6 s + 2 s
    EXPECT_FALSE(s.solver->enabled());
    s.Tap(*rods[0]);
    EXPECT_TRUE(s.solver->enabled());
}

}  // namespace
