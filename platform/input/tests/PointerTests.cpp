/*
 * Feeds queued events to a local Pointer and checks its state after each BeginFrame.
 */
#include <gtest/gtest.h>

#include "platform/input/Pointer.h"

using tu::Pointer;

TEST(Pointer, TapArrivingInOneBatchSpansTwoFrames) {
    Pointer p;
    p.Queue(Pointer::Phase::Down, {10, 20});
    p.Queue(Pointer::Phase::Up, {12, 20});
    p.BeginFrame();
    EXPECT_TRUE(p.wentDown());
    EXPECT_TRUE(p.isDown());
    EXPECT_EQ(p.position(), glm::vec2(10, 20));
    p.BeginFrame();
    EXPECT_TRUE(p.wentUp());
    EXPECT_FALSE(p.isDown());
    EXPECT_EQ(p.position(), glm::vec2(12, 20));
    // Even with an empty queue a new frame clears the release flag, so a release is seen once.
    p.BeginFrame();
    EXPECT_FALSE(p.wentUp());
}

TEST(Pointer, MovesApplyTogetherAndRepeatedPressesAreIgnored) {
    Pointer p;
    p.Queue(Pointer::Phase::Down, {0, 0});
    p.BeginFrame();
    p.Queue(Pointer::Phase::Move, {5, 5});
    // The pointer is already held, so this press does not end the frame and the move to (7, 7)
    // behind it is applied as well.
    p.Queue(Pointer::Phase::Down, {6, 6});
    p.Queue(Pointer::Phase::Move, {7, 7});
    p.BeginFrame();
    EXPECT_FALSE(p.wentDown());
    EXPECT_TRUE(p.isDown());
    EXPECT_EQ(p.position(), glm::vec2(7, 7));
}
