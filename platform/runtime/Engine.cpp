/*
 * Runs the game frame by frame, with Advance as a loop over Frame. The clock decides how many
 * physics steps a frame gets, possibly none. A scene requested during a frame waits in
 * mPendingScene until the frame has ended, so no pass loses its scene midway.
 */
#include "platform/runtime/Engine.h"

#include <cmath>

#include "platform/tween/TweenManager.h"

namespace tu {

namespace {
Engine* gCurrent = nullptr;
}

Engine* Engine::Current() {
    return gCurrent;
}

Engine::Engine(Clock::Settings settings)
    : mClock(settings), mTasks(mClock), mScene(std::make_unique<Scene>()) {
    gCurrent = this;
    Clock::SetMain(&mClock);
    TaskScheduler::SetMain(&mTasks);
}

Engine::~Engine() {
    // The scene goes first: its components' last hooks may still read the clock or stop tasks.
    mScene.reset();
    // A newer engine may have taken over the globals, and then they are left alone.
    if (gCurrent == this) {
        gCurrent = nullptr;
        Clock::SetMain(nullptr);
        TaskScheduler::SetMain(nullptr);
    }
}

void Engine::AddHook(Phase phase, std::function<void()> hook) {
    mHooks[int(phase)].push_back(std::move(hook));
}

void Engine::RunHooks(Phase phase) {
    auto& list = mHooks[int(phase)];
    for (size_t i = 0; i < list.size(); ++i) list[i]();
}

void Engine::LoadScene(std::function<void(Scene&)> build) {
    mPendingScene = std::move(build);
    if (!mInFrame) SwapScene();
}

void Engine::SwapScene() {
    auto build = std::move(mPendingScene);
    // A moved-from function has an unspecified state, and Frame tests this one to decide whether
    // to swap.
    mPendingScene = nullptr;
    mScene.reset();
    mScene = std::make_unique<Scene>();
    ++mSceneGeneration;
    if (build) build(*mScene);
}

void Engine::Frame(double realSeconds) {
    mInFrame = true;
    int steps = mClock.BeginFrame(realSeconds);
    RunHooks(Phase::Input);
    for (int i = 0; i < steps; ++i) {
        mClock.BeginFixedStep();
        mScene->RunFixedUpdate();
        RunHooks(Phase::Physics);
        mTasks.AfterPhysicsStep();
        mClock.EndFixedStep();
    }
    mScene->RunUpdate();
    mTasks.Tick();
    tu::TweenManager::Main().Update(mClock);
    RunHooks(Phase::AfterUpdate);
    mScene->RunLateUpdate();
    RunHooks(Phase::Delivery);
    RunHooks(Phase::Render);
    mScene->EndOfFrame();
    RunHooks(Phase::EndFrame);
    mInFrame = false;
    if (mPendingScene) SwapScene();
}

void Engine::Advance(double seconds, double frameSeconds) {
    // Written as negations so that NaN is refused along with zero and negative values.
    // Advance(0.01) passes but runs no frame, as 0.6 + 0.01 rounds down to 0.
    if (!(seconds > 0) || !(frameSeconds > 0)) return;
    // Whole frames; a remainder shorter than a hundredth of a frame is rounding, not a frame.
    long frames = long(std::floor(seconds / frameSeconds + 0.01));
    for (long i = 0; i < frames; ++i) Frame(frameSeconds);
}

}  // namespace tu
