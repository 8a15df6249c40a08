#include <gtest/gtest.h>

#include "PuzzleScene.h"
#include "platform/anim/Animator.h"

using namespace puzzletest;

namespace {

// Which rope end sits in each slot of the rod under test, bottom first.
struct EndRef {
    int rope;  // 0: two-ended A, 1: two-ended B, 2: three-ended C
    int end;
};

struct FinishCase {
    const char* name;
    std::vector<EndRef> slots;
    bool finished;
};

class FinishRuleTest : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishRuleTest, RodIsFinishedOnlyWithEveryEndOfExactlyOneRope) {
    const FinishCase& c = GetParam();
    PuzzleScene s;
    Rod& test = s.AddRod(0, {0.0f, kRodBase, 0.0f});
    Rod& spareA = s.AddRod(1, {-0.7f, kRodBase, 0.7f});
    Rod& spareB = s.AddRod(2, {0.7f, kRodBase, 0.7f});
    Rod& spareC = s.AddRod(3, {0.0f, kRodBase, 1.4f});
    Rope& a = s.AddRope(0, {PuzzleScene::Anchor(spareA, 0), PuzzleScene::Anchor(spareA, 1)}, 2.0f);
    Rope& b = s.AddRope(1, {PuzzleScene::Anchor(spareB, 0), PuzzleScene::Anchor(spareB, 1)}, 2.0f);
    Rope& m = s.AddRope(
        2, {PuzzleScene::Anchor(spareC, 0), PuzzleScene::Anchor(spareC, 1), PuzzleScene::Anchor(spareC, 2)},
        4.0f);
    Rope* ropes[] = {&a, &b, &m};
    Rod* spares[] = {&spareA, &spareB, &spareC};
    // Every end starts on its spare rod; the case moves some onto the rod under test.
    for (int r = 0; r < 3; ++r)
        for (size_t e = 0; e < ropes[r]->Handles.size(); ++e) s.Put(*ropes[r], int(e), *spares[r], int(e));
    for (size_t i = 0; i < c.slots.size(); ++i) {
        const EndRef& ref = c.slots[i];
        spares[ref.rope]->Paths[size_t(ref.end)].Handle.reset();
        s.Put(*ropes[ref.rope], ref.end, test, int(i));
    }
    s.Step(2);

    EXPECT_EQ(test.IsColorFinished(), c.finished) << c.name;
    // A finished rod starts its rope's finishing; an empty one has nothing to finish.
    for (int r = 0; r < 3; ++r) {
        const bool onRodAlone = c.finished && !c.slots.empty() && c.slots[0].rope == r;
        EXPECT_EQ(ropes[r]->IsFinished(), onRodAlone) << c.name << " rope " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishRuleTest,
    ::testing::Values(FinishCase{"empty rod", {}, true},
                      FinishCase{"both ends of one two-ended rope", {{0, 0}, {0, 1}}, true},
                      FinishCase{"ends of A and one end of B", {{0, 0}, {0, 1}, {1, 0}}, false},
                      FinishCase{"A at the bottom, B on top", {{0, 0}, {1, 0}}, false},
                      FinishCase{"two of three ends", {{2, 0}, {2, 1}}, false},
                      FinishCase{"all three ends", {{2, 0}, {2, 2}, {2, 1}}, true},
                      FinishCase{"one end only", {{0, 1}}, false}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

struct RodFixture : ::testing::Test {
    PuzzleScene s;
    Rod* rod = nullptr;
    Rope* a = nullptr;
    Rope* b = nullptr;
    void SetUp() override {
        rod = &s.AddRod(0, {0.0f, kRodBase, 0.0f});
        Rod& other = s.AddRod(1, {0.7f, kRodBase, 0.0f});
        a = &s.AddRope(0, {PuzzleScene::Anchor(*rod, 0), PuzzleScene::Anchor(other, 0)}, 2.0f);
        b = &s.AddRope(1, {PuzzleScene::Anchor(*rod, 1), PuzzleScene::Anchor(other, 1)}, 2.0f);
        s.Put(*a, 0, *rod, 0);
        s.Put(*a, 1, other, 0);
        s.Put(*b, 0, *rod, 1);
        s.Put(*b, 1, other, 1);
    }
};

TEST_F(RodFixture, TopElementSkipsNothingButRefusesAChainedBottomEnd) {
    rod->SetLockedHandles(true);
    EXPECT_TRUE(a->IsLocked);
    EXPECT_FALSE(a->NormalHandles[0]->activeSelf());
    EXPECT_TRUE(a->LockedHandles[0]->activeSelf());

    Path* top = nullptr;
    ASSERT_TRUE(rod->TopElement(top));  // B's end above the chain is free
    EXPECT_EQ(top, &rod->Paths[1]);
    EXPECT_EQ(tu::Haptics::Global().PlayCount(), 0u);

    // The chained look shakes on a refusal.
    auto& shake = a->LockedHandles[0]->AddComponent<tu::Animator>();
    shake.AddState("Still");
    shake.AddState("LockedHandleFailAnim");
    shake.defaultState = "Still";
    ASSERT_TRUE(shake.Play("Still"));

    rod->Paths[1].Handle.reset();  // only the chained end is left
    EXPECT_FALSE(rod->TopElement(top));
    EXPECT_EQ(top, nullptr);
    ASSERT_EQ(tu::Haptics::Global().PlayCount(), 1u);
    EXPECT_EQ(tu::Haptics::Global().Recent().back(), tu::HapticPattern::Failure);
    EXPECT_TRUE(shake.IsInState("LockedHandleFailAnim"));

    rod->Paths[0].Handle.reset();  // an empty rod refuses silently
    EXPECT_FALSE(rod->TopElement(top));
    EXPECT_EQ(tu::Haptics::Global().PlayCount(), 1u);
}

TEST_F(RodFixture, AnEmptiedSlotIsOfferedAgainAndAFinishedRopeIsNotRestarted) {
    Path* top = nullptr;
    ASSERT_TRUE(rod->TopElement(top));
    auto lift = s.controller->MoveY(top, true);
    Path* empty = nullptr;
    ASSERT_TRUE(rod->GetEmptyPath(empty));
    EXPECT_EQ(empty, &rod->Paths[1]);  // the slot just left

    // Put A's far end next to its other end: the rod holds both ends of A and nothing else.
    s.controller->GameOver();
    rod->Paths[1].Handle.reset();
    s.levels->Rods[1]->Paths[0].Handle.reset();
    s.Put(*a, 1, *rod, 1);
    s.Put(*b, 0, *s.levels->Rods[1], 0);
    ASSERT_TRUE(rod->IsColorFinished());
    ASSERT_TRUE(a->IsFinished());
    const size_t pulses = tu::Haptics::Global().PlayCount();
    EXPECT_TRUE(rod->IsColorFinished());
    EXPECT_EQ(tu::Haptics::Global().PlayCount(), pulses);  // no second power-off pattern
}

}  // namespace
