#pragma once
// The frame loop. One Engine per running game (or per test): it owns the scene, the clock and the
// task scheduler, and runs the passes in a fixed order each frame:
//   input hooks, physics steps (fixed update, physics hooks, tasks waiting for the step),
//   update, tasks, after-update hooks (tweens), late update, delivery hooks (network results),
//   render hooks, end of frame (deferred destroys), end-frame hooks (preference flush).
// Services the runtime does not know (tweens, physics, network, renderer) join through hooks.
#include <functional>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/time/Clock.h"

namespace tu {

class Engine {
public:
    enum class Phase { Input, Physics, AfterUpdate, Delivery, Render, EndFrame, Count };

    explicit Engine(Clock::Settings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return *mScene; }
    Clock& clock() { return mClock; }
    TaskScheduler& tasks() { return mTasks; }

    void AddHook(Phase phase, std::function<void()> hook);
    // Runs one frame that took `realSeconds`.
    void Frame(double realSeconds);
    // Virtual time: frames of 1/60 s until `seconds` have passed (headless automation and tests).
    void Advance(double seconds, double frameSeconds = 1.0 / 60);

    static Engine* Current();

private:
    void RunHooks(Phase phase);

    Clock mClock;
    TaskScheduler mTasks;
    std::unique_ptr<Scene> mScene;
    std::vector<std::function<void()>> mHooks[int(Phase::Count)];
};

}  // namespace tu
