/*
 * Turns the real length of each frame into scaled game time and a number of fixed physics steps.
 * BeginFrame feeds an accumulator and returns the whole steps in it; the caller then brackets each
 * one with BeginFixedStep and EndFixedStep, which switch what time() and deltaTime() report.
 */
#include "platform/time/Clock.h"

#include <algorithm>
#include <cmath>

namespace tu {

namespace {
Clock gDefaultClock;
Clock* gMain = &gDefaultClock;
}  // namespace

Clock& Clock::Main() {
    return *gMain;
}
void Clock::SetMain(Clock* clock) {
    gMain = clock ? clock : &gDefaultClock;
}

Clock::State Clock::Save() const {
    // Filled by position, so the order must match the fields of State.
    return {mTimeScale, mDelta,       mUnscaledDelta, mTime,      mFixedTime,
            mRealTime,  mAccumulator, mFrameCount,    mFixedSteps};
}

void Clock::Restore(const State& s) {
    mTimeScale = s.timeScale < 0 ? 0 : s.timeScale;
    mDelta = s.delta;
    mUnscaledDelta = s.unscaledDelta;
    mTime = s.time;
    mFixedTime = s.fixedTime;
    mRealTime = s.realTime;
    mAccumulator = s.accumulator < 0 ? 0 : s.accumulator;
    mFrameCount = s.frameCount;
    mFixedSteps = s.fixedSteps;
}

void Clock::SetFixedDeltaTime(double seconds) {
    if (seconds > 0) mSettings.fixedDeltaTime = seconds;
}

int Clock::BeginFrame(double realSeconds) {
    if (!(realSeconds >= 0)) realSeconds = 0;  // also catches NaN
    ++mFrameCount;
    mUnscaledDelta = realSeconds;
    mRealTime += realSeconds;
    mDelta = std::min(realSeconds, mSettings.maximumDeltaTime) * mTimeScale;
    mTime += mDelta;
    mAccumulator += mDelta;
    // A small tolerance keeps 0.04 + 0.04 + ... from landing a hair short of a whole step.
    const double step = mSettings.fixedDeltaTime;
    int steps = int(std::floor(mAccumulator / step + 1e-9));
    // With the default settings a 0.25 s frame holds 6 steps of 0.04 s; 5 run and the rest is
    // dropped.
    if (steps > mSettings.maxFixedStepsPerFrame) {
        steps = mSettings.maxFixedStepsPerFrame;
        mAccumulator = 0;
    } else {
        // The tolerance can round up to a step not quite filled, which would leave a tiny negative
        // remainder.
        mAccumulator = std::max(0.0, mAccumulator - steps * step);
    }
    return steps;
}

void Clock::BeginFixedStep() {
    mInFixed = true;
    mFixedTime += mSettings.fixedDeltaTime;
    ++mFixedSteps;
}

void Clock::EndFixedStep() {
    mInFixed = false;
}

}  // namespace tu
