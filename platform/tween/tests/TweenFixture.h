#pragma once
// A scene, a clock and a tween manager stepped the way the frame loop steps them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/time/Clock.h"
#include "platform/tween/TweenManager.h"

namespace tu::testing {

class Host : public Component {
    TU_COMPONENT(Host)
};

class TweenFixture : public ::testing::Test {
protected:
    TweenFixture() { TweenManager::SetMain(&tweens); }
    ~TweenFixture() override { TweenManager::SetMain(nullptr); }

    // One frame that took `dt` seconds of real time (scaled by the clock's time scale for game time).
    void Frame(double dt = 1.0 / 60) {
        clock.BeginFrame(dt);
        scene.RunUpdate();
        tweens.Update(clock);
        scene.EndOfFrame();
    }
    void Run(double seconds, double dt = 1.0 / 60) {
        for (long i = 0, n = std::lround(seconds / dt); i < n; ++i) Frame(dt);
    }

    Clock clock;
    Scene scene;
    TweenManager tweens;
};

}  // namespace tu::testing
