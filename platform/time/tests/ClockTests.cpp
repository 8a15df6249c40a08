/*
 * Drives the clock with made-up frame lengths and checks the step counts, the separation of real
 * from game time and the values read inside a physics step. The expected numbers rest on the
 * default settings: steps of 0.04 s, at most 5 a frame, and at most 0.25 s of game time a frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/time/Clock.h"

using tu::Clock;

namespace {

struct StepCase {
    const char* what;
    double frame;
    int frames;
    double timeScale;
    int expectedSteps;
};

TEST(Clock, FixedStepsFollowElapsedGameTime) {
    // Expected steps are frames * length * scale / 0.04, so half speed gives 120 / 60 * 0.5 = 1 s,
    // or 25 steps. The stall is the exception, as it meets both caps.
    const StepCase cases[] = {
        {"60 fps for one second", 1.0 / 60, 60, 1.0, 25},
        {"30 fps for two seconds", 1.0 / 30, 60, 1.0, 50},
        {"exactly one step per frame", 0.04, 10, 1.0, 10},
        {"half speed", 1.0 / 60, 120, 0.5, 25},
        {"paused", 1.0 / 60, 120, 0.0, 0},
        {"one long stall is capped", 3.0, 1, 1.0, 5},
    };
    for (const StepCase& c : cases) {
        Clock clock;
        clock.SetTimeScale(c.timeScale);
        int steps = 0;
        for (int i = 0; i < c.frames; ++i) steps += clock.BeginFrame(c.frame);
        EXPECT_EQ(steps, c.expectedSteps) << c.what;
    }
}

TEST(Clock, RealTimeIgnoresTimeScaleAndGameTimeDoesNot) {
    Clock clock;
    clock.SetTimeScale(0.0);
    for (int i = 0; i < 60; ++i) clock.BeginFrame(1.0 / 60);
    EXPECT_NEAR(clock.realtimeSinceStartup(), 1.0, 1e-9);
    EXPECT_EQ(clock.time(), 0.0);
    EXPECT_EQ(clock.deltaTime(), 0.0);
    EXPECT_NEAR(clock.unscaledDeltaTime(), 1.0 / 60, 1e-12);
    EXPECT_EQ(clock.frameCount(), 60u);
}

TEST(Clock, FixedStepReportsStepTimeWhileInside) {
    Clock clock;
    int n = clock.BeginFrame(0.1);
    ASSERT_EQ(n, 2);
    clock.BeginFixedStep();
    EXPECT_TRUE(clock.inFixedTimeStep());
    EXPECT_DOUBLE_EQ(clock.deltaTime(), 0.04);
    // Inside the first step the time is that step's own, 0.04, although the frame has already
    // moved game time to 0.1.
    EXPECT_DOUBLE_EQ(clock.time(), 0.04);
    clock.EndFixedStep();
    EXPECT_DOUBLE_EQ(clock.deltaTime(), 0.1);
    EXPECT_DOUBLE_EQ(clock.time(), 0.1);
}

TEST(Clock, StepFractionTellsHowFarPastTheLastStep) {
    Clock clock;
    // 0.05 s runs one step and leaves 0.01, a quarter of a step. Adding 0.02 leaves 0.03, and the
    // last 0.01 completes a step and leaves nothing.
    clock.BeginFrame(0.05);
    EXPECT_NEAR(clock.fixedStepFraction(), 0.25, 1e-9);
    clock.BeginFrame(0.02);
    EXPECT_NEAR(clock.fixedStepFraction(), 0.75, 1e-9);
    clock.BeginFrame(0.01);
    EXPECT_NEAR(clock.fixedStepFraction(), 0.0, 1e-9);
}

TEST(Clock, BadFrameLengthsAreTreatedAsZero) {
    Clock clock;
    EXPECT_EQ(clock.BeginFrame(-1.0), 0);
    EXPECT_EQ(clock.BeginFrame(std::nan("")), 0);
    EXPECT_EQ(clock.time(), 0.0);
}

}  // namespace
