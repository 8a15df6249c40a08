/*
 * Feeds pointer events through whole engine frames and checks which rods InputManager puts in its
 * queue and which key state it reports. Taps are aimed at the top of a rod as the camera sees it,
 * so finding the rod under the pointer is covered too. The queue is static and outlives a test, so
 * the scene clears it when it is built and when it goes.
 */
#include <gtest/gtest.h>

#include "PuzzleScene.h"

using namespace puzzletest;

namespace {

struct InputFixture : ::testing::Test {
    PuzzleScene s;
    std::vector<Rod*> rods;
    void SetUp() override {
        // Nine rods on the game's 3 x 3 grid, 0.7 apart.
        for (int i = 0; i < 9; ++i)
            rods.push_back(&s.AddRod(i, {(i % 3) * 0.7f - 0.7f, kRodBase, (i / 3) * 0.7f - 0.7f}));
    }
    std::vector<int> Queue() const {
        std::vector<int> names;
        for (const auto& r : InputManager::RodQueue()) names.push_back(r ? r->RodName : -1);
        return names;
    }
};

TEST_F(InputFixture, EveryRodOfTheGridIsHitAtItsTop) {
    for (Rod* r : rods) {
        // Without the reset the queue would be full after six of the nine rods.
        InputManager::ResetQueue();
        s.Tap(*r);
        EXPECT_EQ(Queue(), std::vector<int>{r->RodName});
    }
}

TEST_F(InputFixture, ARepeatTapOnTheRodJustQueuedCountsOnce) {
    // A tap is compared only with the last one queued: the second 1 is dropped, while the final 0
    // is kept because a 1 stands before it.
    for (int name : {0, 1, 1, 0}) s.Tap(*rods[size_t(name)]);
    EXPECT_EQ(Queue(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(InputManager::GetRodFromQueue(), rods[0]);
    EXPECT_EQ(Queue(), (std::vector<int>{1, 0}));
}

TEST_F(InputFixture, TheQueueHoldsSixAndTakesANewTapOnceOneIsConsumed) {
    for (int i = 0; i < 7; ++i) s.Tap(*rods[size_t(i)]);
    EXPECT_EQ(Queue(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    InputManager::GetRodFromQueue();
    // The tap on rod 6 was lost, not kept waiting, so rod 7 comes right after 5.
    s.Tap(*rods[7]);
    EXPECT_EQ(Queue(), (std::vector<int>{1, 2, 3, 4, 5, 7}));
}

TEST_F(InputFixture, KeyStatesFollowThePointerAndDisabledInputLosesTaps) {
    const glm::vec2 p = s.RodPoint(*rods[4]);
    auto& pointer = tu::Pointer::Main();
    pointer.Queue(tu::Pointer::Phase::Down, p);
    s.engine.Advance(1.0 / 60);
    EXPECT_EQ(InputManager::Mouse0KeyState(), KeyState::Down);
    s.engine.Advance(1.0 / 60);
    EXPECT_EQ(InputManager::Mouse0KeyState(), KeyState::Pressed);
    pointer.Queue(tu::Pointer::Phase::Up, p);
    s.engine.Advance(1.0 / 60);
    EXPECT_EQ(InputManager::Mouse0KeyState(), KeyState::Up);
    s.engine.Advance(1.0 / 60);
    EXPECT_EQ(InputManager::Mouse0KeyState(), KeyState::None);
    EXPECT_EQ(Queue(), std::vector<int>{4});

    s.input->InputEnabled = false;
    pointer.Queue(tu::Pointer::Phase::Down, p);
    s.engine.Advance(1.0 / 60);
    EXPECT_EQ(InputManager::Mouse0KeyState(), KeyState::None);
    // The entry for rod 4 is gone as well, so disabled input also drops what was already queued.
    EXPECT_TRUE(Queue().empty());
}

TEST_F(InputFixture, TapsBesideTheRodsAreDroppedAndTheStartScreenTapIsMarked) {
    auto& pointer = tu::Pointer::Main();
    pointer.Queue(tu::Pointer::Phase::Down, {5.0f, 5.0f});  // the sky
    pointer.Queue(tu::Pointer::Phase::Up, {5.0f, 5.0f});
    s.engine.Advance(2.0 / 60);
    EXPECT_TRUE(Queue().empty());
    s.input->TryToAdd(true);  // nothing under the pointer: not even the mark is set
    EXPECT_FALSE(s.input->TapToStartInput);

    // The pointer only moves here, so the entry for rod 2 comes from the direct call.
    pointer.Queue(tu::Pointer::Phase::Move, s.RodPoint(*rods[2]));
    s.engine.Advance(1.0 / 60);
    s.input->TryToAdd(true);
    EXPECT_TRUE(s.input->TapToStartInput);
    EXPECT_EQ(Queue(), std::vector<int>{2});
}

}  // namespace
