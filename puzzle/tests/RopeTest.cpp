/*
 * Drives one two-ended rope between two rods through the real solver and checks over-stretch
 * reports, finishing, the red flash and the handing out of ends. The fixture seats an end in slot
 * 0 of each rod, adds a puff effect and lets the rope settle before a test body runs. Tests then
 * move an end or call the rope directly, advance the engine, and read the results from the tangle
 * counter, the resizer's limit, the global haptics and the rods' slots.
 */
#include <gtest/gtest.h>

#include "PuzzleScene.h"
#include "platform/graphics/Renderers.h"
#include "puzzle/EffectAutoDestruct.h"

using namespace puzzletest;

namespace {

struct RopeFixture : ::testing::Test {
    PuzzleScene s;
    Rod* left = nullptr;
    Rod* right = nullptr;
    Rope* rope = nullptr;
    EffectManager* effects = nullptr;
    void SetUp() override {
        left = &s.AddRod(0, {-0.35f, kRodBase, 0.0f});
        right = &s.AddRod(1, {0.35f, kRodBase, 0.0f});
        rope = &s.AddRope(0, {PuzzleScene::Anchor(*left, 0), PuzzleScene::Anchor(*right, 0)}, 2.0f);
        s.Put(*rope, 0, *left, 0);
        s.Put(*rope, 1, *right, 0);
        rope->mRopeResizer->RepeatLimit = 1000;  // no limit relief unless a test asks for it

        tu::GameObject& puff = s.scene.CreateObject("Puff");
        puff.SetActive(false);
        puff.AddComponent<tu::ParticleEffect>();
        tu::GameObject& managers = *s.scene.Find("Managers");
        effects = &managers.AddComponent<EffectManager>();
        effects->mPufEffect = &puff;
        effects->Initialize(s.gm, s.solverObject);
        s.gm->EffectManager = effects;
        s.Step(10);  // settle
    }
    // Teleports end 1 and runs a single physics step, so a report asserted right afterwards came
    // from that step. The end's slot is left alone: the right rod still counts it as seated while
    // it is pulled away.
    void PullEndTo(glm::vec3 p) {
        rope->Handles[1]->transform().SetPosition(p);
        s.Step(1);
    }
    int ActivePuffs() const {
        int n = 0;
        // An empty pool entry is tested before activeSelf is read; each active puff adds 1.
        for (const auto& o : effects->mPufEffectPool.Objects()) n += o && o->activeSelf();
        return n;
    }
};

TEST_F(RopeFixture, ASettledRopeIsUnderItsLimit) {
    EXPECT_LT(rope->Actor->CurrentLength(), RopeContactManager::kTwoEndLimit);
    // The rest length is 2.0, so this lower bound catches a rope that collapsed or bunched up
    // while settling.
    EXPECT_GT(rope->Actor->CurrentLength(), 1.9f);
    EXPECT_EQ(s.gm->Rope_Tangled, 0);
}

TEST_F(RopeFixture, OverStretchIsReportedOnceUntilBackUnderTheLimit) {
    // The other end stays near x = -0.35, so the ends are about 2.95 apart against a rest length
    // of 2.0.
    PullEndTo({2.6f, 0.41f, 0.0f});
    EXPECT_GT(rope->Actor->CurrentLength(), RopeContactManager::kTwoEndLimit);
    EXPECT_EQ(s.gm->Rope_Tangled, 1);
    EXPECT_TRUE(rope->IsTurningBack);
    EXPECT_EQ(tu::Haptics::Global().Recent().back(), tu::HapticPattern::Failure);
    s.Step(10);  // still stretched: no second report
    EXPECT_EQ(s.gm->Rope_Tangled, 1);

    // Dropping back under the limit is what arms the next report. The extra steps give the rope
    // time to contract before its length is read.
    PullEndTo(PuzzleScene::Anchor(*right, 0));
    s.Step(5);
    EXPECT_LT(rope->Actor->CurrentLength(), RopeContactManager::kTwoEndLimit);
    EXPECT_EQ(s.gm->Rope_Tangled, 1);
    PullEndTo({2.6f, 0.41f, 0.0f});
    EXPECT_EQ(s.gm->Rope_Tangled, 2);
    // Two reports are far below the fixture's RepeatLimit of 1000, so the limit has not moved.
    EXPECT_FLOAT_EQ(rope->mRopeResizer->MaxRopeLength, RopeContactManager::kTwoEndLimit);
}

TEST_F(RopeFixture, WithNoRepeatsToleratedTheLimitIsRaisedOnceAtTheFirstReport) {
    // With zero tolerated repeats the first report already earns the relief. The second pull must
    // not stack another, so the expected limit is the base plus one kLimitRelief both times.
    rope->mRopeResizer->RepeatLimit = 0;
    PullEndTo({2.6f, 0.41f, 0.0f});
    EXPECT_FLOAT_EQ(rope->mRopeResizer->MaxRopeLength,
                    RopeContactManager::kTwoEndLimit + RopeResizer::kLimitRelief);
    PullEndTo(PuzzleScene::Anchor(*right, 0));
    s.Step(5);
    PullEndTo({2.6f, 0.41f, 0.0f});
    EXPECT_FLOAT_EQ(rope->mRopeResizer->MaxRopeLength,
                    RopeContactManager::kTwoEndLimit + RopeResizer::kLimitRelief);
}

TEST_F(RopeFixture, ASolvedRopeShrinksAwayWithAPuffAndLeavesItsRodEmpty) {
    // Both ends onto the left rod: the rod is solved.
    right->Paths[0].Handle.reset();
    s.Put(*rope, 1, *left, 1);
    // This call does more than ask: finding both ends of one rope on the rod starts that rope's
    // finishing, so IsFinished is checked after it.
    ASSERT_TRUE(left->IsColorFinished());
    ASSERT_TRUE(rope->IsFinished());
    EXPECT_TRUE(right->IsColorFinished());  // empty

    // Shrinking is never an over-stretch, even when pulled.
    PullEndTo({2.6f, 0.41f, 0.0f});
    PullEndTo(PuzzleScene::Anchor(*left, 1));
    EXPECT_EQ(s.gm->Rope_Tangled, 0);

    // The cap of 600 frames, ten seconds at 60 per second, turns a rope that never vanishes into a
    // failure instead of an endless loop.
    int frames = 0;
    while (rope->gameObject().activeSelf() && frames < 600) {
        s.engine.Advance(1.0 / 60);
        ++frames;
    }
    ASSERT_FALSE(rope->gameObject().activeSelf()) << "the rope never vanished";
    // Two units at that speed take about 60 frames, so the bound leaves twice the expected time.
    EXPECT_LT(frames, 120);  // 2 units at about 2 units per second
    EXPECT_FALSE(left->Paths[0].IsFull());
    EXPECT_FALSE(left->Paths[1].IsFull());
    EXPECT_TRUE(left->IsColorFinished());
    EXPECT_EQ(ActivePuffs(), 1);
    s.engine.Advance(1.6);
    EXPECT_EQ(ActivePuffs(), 0);  // back in the pool
}

TEST_F(RopeFixture, TheRedFlashRunsFortyStepsAndEndsOnTheRopeColour) {
    tu::RopeRenderer& tube = rope->Actor->gameObject().AddComponent<tu::RopeRenderer>();
    rope->mExtrudedRenderer = &tube;
    rope->UpdateColors({0.0f, 0.0f, 1.0f, 1.0f}, true);
    rope->StopControlAndGetack();
    s.Step(9);
    const auto near = [](glm::vec4 a, glm::vec4 b) { return glm::distance(a, b) < 1e-5f; };
    EXPECT_TRUE(near(tube.material.color, {1.0f, 0.0f, 0.0f, 1.0f}))
        << tube.material.color.r << " " << tube.material.color.b;
    s.Step(25);
    // The restart comes at step 34 (9 + 25). Had the first flash simply gone on, it would have
    // ended 6 steps later; still running after 39 more proves the count began again, and 2 further
    // steps carry it past 40.
    rope->StopControlAndGetack();  // a second over-stretch restarts it
    s.Step(39);
    EXPECT_TRUE(rope->mColorAnimationRoutine);
    s.Step(2);
    EXPECT_FALSE(rope->mColorAnimationRoutine);
    EXPECT_TRUE(near(tube.material.color, {0.0f, 0.0f, 1.0f, 1.0f}));
    // The flash tints only the material; the rope's own colour must stay exact, since the flash
    // ends on it.
    EXPECT_EQ(rope->MyColor, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
}

TEST_F(RopeFixture, NextHandleHandsOutEndsInOrderThenTheTopEndOnARod) {
    EXPECT_EQ(rope->NextHandle(nullptr), rope->Handles[0].get());
    EXPECT_EQ(rope->NextHandle(nullptr), rope->Handles[1].get());
    EXPECT_EQ(rope->NextHandle(nullptr), nullptr);  // "Handle Error"
    // By now the running order is used up, yet naming a rod still gives an end, because that
    // answer comes from the rod's slots.
    EXPECT_EQ(rope->NextHandle(right), rope->Handles[1].get());
    right->Paths[0].Handle.reset();
    EXPECT_EQ(rope->NextHandle(right), nullptr);
}

}  // namespace
