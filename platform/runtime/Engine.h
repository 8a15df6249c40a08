#pragma once
// The frame loop. One Engine per running game (or per test): it owns the scene, the clock and the
// task scheduler, and runs the passes in a fixed order each frame:
//   input hooks, physics steps (fixed update, physics hooks, tasks waiting for the step),
//   update, tasks, tweens, after-update hooks, late update, delivery hooks (network results),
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
    // Replaces the scene at the end of the current frame (or at once when no frame is running):
    // every object of the old scene is destroyed with its hooks, then `build` fills a new, empty scene.
    // This is how the loader hands over to the game.
    void LoadScene(std::function<void(Scene&)> build);
    uint64_t sceneGeneration() const { return mSceneGeneration; }
    // Runs one frame that took `realSeconds`.
    void Frame(double realSeconds);
    // Virtual time: frames of 1/60 s until `seconds` have passed (headless automation and tests).
    void Advance(double seconds, double frameSeconds = 1.0 / 60);

    static Engine* Current();

private:
    void RunHooks(Phase phase);
    void SwapScene();

    Clock mClock;
    TaskScheduler mTasks;
    std::unique_ptr<Scene> mScene;
    std::vector<std::function<void()>> mHooks[int(Phase::Count)];
    std::function<void(Scene&)> mPendingScene;
    bool mInFrame = false;
    uint64_t mSceneGeneration = 0;
};

}  // namespace tu
