/*
 * Takes one rope end through the legs of a move, stepping the physics until each is done. A full
 * move has a fixed order: MoveY with a slot lifts the end, Move flies it to a target slot, MoveY
 * with the record lowers it, then Switch and HandleMove finish and count the move. One MoveData
 * record carries the end through all legs. Other tests cut this path short, by a game over or by
 * destroying the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PuzzleScene.h"

using namespace puzzletest;

namespace {

struct MoveFixture : ::testing::Test {
    PuzzleScene s;
    Rod* left = nullptr;
    Rod* right = nullptr;
    Rope* rope = nullptr;
    void SetUp() override {
        left = &s.AddRod(0, {-0.35f, kRodBase, 0.0f});
        right = &s.AddRod(1, {0.35f, kRodBase, 0.0f});
    }
    // End 0 goes to the left rod and end 1 to the right. The rope is built with its ends already
    // at the anchors, so Put fills the slots without dragging it.
    void Lay(int leftSlot, int rightSlot) {
        rope = &s.AddRope(0, {PuzzleScene::Anchor(*left, leftSlot), PuzzleScene::Anchor(*right, rightSlot)},
                          2.0f);
        s.Put(*rope, 0, *left, leftSlot);
        s.Put(*rope, 1, *right, rightSlot);
    }
    // Physics steps until the record's leg is done (at most `limit`).
    int StepsUntilDone(const std::shared_ptr<MoveData>& m, int limit = 100) {
        int steps = 0;
        // A leg that does not end gives back the limit instead of hanging the test.
        while (!m->IsDone() && steps < limit) {
            s.Step(1);
            ++steps;
        }
        return steps;
    }
};

TEST_F(MoveFixture, LiftsTakeAtMostOneOverTheirSpeedAndEndExactlyAtLiftHeight) {
    const float dt = 0.04f;
    for (int slot = 0; slot < kSlots; ++slot) {
        for (bool select : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "slot " << slot << (select ? " tap lift" : " build lift"));
            s.levels->Ropes.clear();
            Lay(slot, 0);
            const glm::vec3 start = PuzzleScene::Anchor(*left, slot);
            auto m = s.controller->MoveY(&left->Paths[size_t(slot)], select);
            EXPECT_FALSE(left->Paths[size_t(slot)].IsFull());  // the slot empties at once
            const int steps = StepsUntilDone(m);
            // The speed is a share of the whole lift per second, so the upper bound is the same
            // for each slot: at 2.4 it is 0.417 + 0.04 = 0.457 s, room for 11 steps of 0.04 s; at
            // 1.9 it is room for 14.
            const float speed = select ? 2.4f : 1.9f;
            const float distance = RopeController::UpValue - start.y;
            // Never longer than 1/speed (0.42 s or 0.53 s), and shortened only by the 0.05 snap.
            EXPECT_LE(steps * dt, 1.0f / speed + dt);
            EXPECT_GE(steps * dt, (1.0f - RopeController::mTolerance / distance) / speed - dt);
            const glm::vec3 end = rope->Handles[0]->transform().position();
            EXPECT_FLOAT_EQ(end.y, RopeController::UpValue);
            EXPECT_FLOAT_EQ(end.x, start.x);
            EXPECT_FLOAT_EQ(end.z, start.z);
            // Ends what is still in flight and takes the old rope out, so the next round starts
            // with a single rope.
            s.controller->GameOver();
            rope->gameObject().SetActive(false);
        }
    }
}

TEST_F(MoveFixture, AReturnToTheOwnSlotCostsNoMove) {
    struct Case {
        const char* name;
        int rod;   // 0: back onto the rod it came from, 1: onto the other rod
        int slot;  // slot of that rod
        int handleMoves, duplicates;
    };
    const Case cases[] = {
        {"own slot", 0, 1, 1, 1}, {"other slot of the same rod", 0, 2, 1, 0}, {"other rod", 1, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with all slots empty; Lay then fills slot 1 on the left and slot 0 on
        // the right.
        s.levels->Ropes.clear();
        for (auto& r : s.levels->Rods)
            for (Path& p : r->Paths) p.Handle.reset();
        Lay(1, 0);
        s.gm->Handle_Move = s.gm->DuplicateMove = 0;
        Rod* target = c.rod == 0 ? left : right;
        Path* from = &left->Paths[1];
        Path* to = &target->Paths[size_t(c.slot)];
        s.controller->MoveData = s.controller->MoveY(from, true);
        StepsUntilDone(s.controller->MoveData);
        s.controller->Move(s.controller->MoveData, to);
        StepsUntilDone(s.controller->MoveData);
        s.controller->MoveY(s.controller->MoveData);
        StepsUntilDone(s.controller->MoveData);
        s.controller->MoveData->Switch();
        s.controller->HandleMove();
        EXPECT_EQ(s.gm->Handle_Move, c.handleMoves);
        EXPECT_EQ(s.gm->DuplicateMove, c.duplicates);
        // The cost is the difference: in the own slot it is 1 - 1 = 0, while another slot of the
        // same rod still costs 1 - 0 = 1.
        EXPECT_EQ(s.gm->Handle_Move - s.gm->DuplicateMove, c.duplicates ? 0 : 1);
        ASSERT_TRUE(to->IsFull());
        EXPECT_EQ(to->Handle->RopeHandle.get(), rope->Handles[0].get());
        EXPECT_LT(
            glm::distance(rope->Handles[0]->transform().position(), PuzzleScene::Anchor(*target, c.slot)),
            1e-5f);
        rope->gameObject().SetActive(false);
    }
}

TEST_F(MoveFixture, FlightFacesTheCentreAndGameOverFreezesEveryEnd) {
    Lay(0, 0);
    EXPECT_TRUE(s.controller->IsAllDone());  // nothing in flight
    auto m = s.controller->MoveY(&left->Paths[0], true);
    StepsUntilDone(m);
    s.controller->Move(m, &right->Paths[1]);
    EXPECT_FALSE(s.controller->IsAllDone());
    // Three steps are 0.12 s, too short for the flight to arrive, so the end is strictly between
    // the rods.
    s.Step(3);
    const glm::vec3 halfway = rope->Handles[0]->transform().position();
    EXPECT_FLOAT_EQ(halfway.y, RopeController::UpValue);  // flights keep their height
    EXPECT_GT(halfway.x, -0.35f);
    EXPECT_LT(halfway.x, 0.35f);

    s.controller->GameOver();
    // After a game over the two answers differ: the controller is done, the record is not.
    EXPECT_TRUE(s.controller->IsAllDone());
    s.Step(10);
    EXPECT_EQ(rope->Handles[0]->transform().position(), halfway);
    EXPECT_FALSE(m->IsDone());  // abandoned where it was

    // A fresh flight to the right rod (at x > 0) ends turned to face the origin: forward along -x.
    s.controller->Move(m, &right->Paths[1]);
    StepsUntilDone(m);
    const glm::vec3 forward = rope->Handles[0]->transform().forward();
    EXPECT_NEAR(forward.x, -1.0f, 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
}

TEST_F(MoveFixture, ARecordWhoseRopeVanishedEndsAtOnce) {
    Lay(0, 0);
    auto m = s.controller->MoveY(&left->Paths[0], true);
    rope->Handles[0]->scene().Destroy(*rope->Handles[0]);
    // One step is enough: the end never reached its height, yet the record closes and the
    // controller lets go of it.
    s.Step(1);
    EXPECT_TRUE(m->IsDone());
    EXPECT_TRUE(s.controller->mMoveDatas.empty());
}

}  // namespace
