#pragma once
// Game time, real time, time scale, frame count and the fixed physics step.
// The clock never reads the wall clock itself: the frame loop tells it how long each frame took, from
// the system timer when windowed, or from "advance" commands when headless, so tests run on virtual time.
#include <cstdint>

namespace tu {

class Clock {
public:
    struct Settings {
        double fixedDeltaTime = 0.04;    // one physics step
        int maxFixedStepsPerFrame = 5;   // a stall drops time instead of spiralling
        double maximumDeltaTime = 0.25;  // longest game-time frame (a stall is not fast-forwarded)
    };

    Clock() : Clock(Settings{}) {}
    explicit Clock(Settings s) : mSettings(s) {}

    // Starts a frame that took `realSeconds`. Returns how many physics steps to run before its update.
    int BeginFrame(double realSeconds);
    // Bracket each physics step, so readers see the step's time and delta.
    void BeginFixedStep();
    void EndFixedStep();

    double deltaTime() const { return mInFixed ? mSettings.fixedDeltaTime : mDelta; }
    double unscaledDeltaTime() const { return mUnscaledDelta; }
    double time() const { return mInFixed ? mFixedTime : mTime; }
    double fixedTime() const { return mFixedTime; }
    double realtimeSinceStartup() const { return mRealTime; }
    double fixedDeltaTime() const { return mSettings.fixedDeltaTime; }
    void SetFixedDeltaTime(double seconds);
    double timeScale() const { return mTimeScale; }
    void SetTimeScale(double scale) { mTimeScale = scale < 0 ? 0 : scale; }
    uint64_t frameCount() const { return mFrameCount; }
    uint64_t fixedStepCount() const { return mFixedSteps; }
    bool inFixedTimeStep() const { return mInFixed; }
    // How far game time has run past the last physics step, as a fraction of a step: the renderer
    // blends the last two physics states by it so 25 steps a second look smooth at 60 frames.
    double fixedStepFraction() const { return mAccumulator / mSettings.fixedDeltaTime; }
    const Settings& settings() const { return mSettings; }

    // Everything the clock has counted, so a recorded run can be resumed on the very same time base
    // (the physics steps land on the same frames, every sum rounds the same way).
    struct State {
        double timeScale = 1.0, delta = 0, unscaledDelta = 0;
        double time = 0, fixedTime = 0, realTime = 0, accumulator = 0;
        uint64_t frameCount = 0, fixedSteps = 0;
    };
    State Save() const;
    void Restore(const State& s);

    // The clock game code reads. The frame loop installs its own; a default one exists for tests.
    static Clock& Main();
    static void SetMain(Clock* clock);

private:
    Settings mSettings;
    double mTimeScale = 1.0;
    double mDelta = 0, mUnscaledDelta = 0;
    double mTime = 0, mFixedTime = 0, mRealTime = 0;
    double mAccumulator = 0;
    uint64_t mFrameCount = 0, mFixedSteps = 0;
    bool mInFixed = false;
};

}  // namespace tu
