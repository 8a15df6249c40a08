/*
 * Checks the engine's frame order, virtual time, tween stepping and scene swaps without a window.
 * Components and hooks append words to one shared list, which the order tests clear first and then
 * compare whole, so an extra or missing pass fails as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Engine.h"
#include "platform/tween/TweenManager.h"

using namespace tu;

namespace {

std::vector<std::string> gOrder;

class Recorder : public Component {
    TU_COMPONENT(Recorder)
protected:
    void FixedUpdate() override { gOrder.push_back("fixed"); }
    void Update() override { gOrder.push_back("update"); }
    void LateUpdate() override { gOrder.push_back("late"); }
};

TEST(Engine, FrameRunsPassesInOrder) {
    gOrder.clear();
    Engine engine;
    engine.scene().CreateObject("r").AddComponent<Recorder>();
    for (auto phase : {Engine::Phase::Input, Engine::Phase::Physics, Engine::Phase::AfterUpdate,
                       Engine::Phase::Delivery, Engine::Phase::Render, Engine::Phase::EndFrame}) {
        engine.AddHook(phase, [phase] { gOrder.push_back("hook" + std::to_string(int(phase))); });
    }
    // 0.04 s is exactly one physics step, so "fixed" and the physics hook appear once.
    engine.Frame(0.04);
    EXPECT_EQ(gOrder, (std::vector<std::string>{"hook0", "fixed", "hook1", "update", "hook2", "late", "hook3",
                                                "hook4", "hook5"}));
}

TEST(Engine, AdvanceRunsWholeFramesOfVirtualTime) {
    Engine engine;
    engine.Advance(1.0);
    EXPECT_EQ(engine.clock().frameCount(), 60u);
    // 60 frames of 1/60 s make one second, which holds 25 steps of 0.04 s.
    EXPECT_EQ(engine.clock().fixedStepCount(), 25u);
    engine.Advance(0.5);
    EXPECT_EQ(engine.clock().frameCount(), 90u);
    engine.Advance(-1);
    EXPECT_EQ(engine.clock().frameCount(), 90u);
}

TEST(Engine, FramesStepTheMainTweens) {
    Engine engine;
    float value = 0.0f;
    tu::TweenManager::Main().To(&value, 1.0f, 0.5).SetEase(tu::Ease::Linear);
    // Half of the 0.5 s tween, so a linear value is near 0.5. The wide bounds allow for a frame
    // more or less.
    engine.Advance(0.25);
    EXPECT_GT(value, 0.3f);
    EXPECT_LT(value, 0.7f);
    // 33 frames in all make 0.55 s, past the end, where the value must be exactly the target.
    engine.Advance(0.3);
    EXPECT_EQ(value, 1.0f);
}

TEST(Engine, LoadSceneSwapsAtTheEndOfTheFrameWithTheOldSceneTornDown) {
    gOrder.clear();
    class Loader : public Component {
        TU_COMPONENT(Loader)
    public:
        Engine* engine = nullptr;

    protected:
        void Update() override {
            engine->LoadScene([](Scene& s) { s.CreateObject("game").AddComponent<Recorder>(); });
            gOrder.push_back("requested");
        }
        void OnDestroy() override { gOrder.push_back("loader destroyed"); }
    };
    Engine engine;
    engine.scene().CreateObject("loader").AddComponent<Loader>().engine = &engine;
    // 1 ms is too short for a physics step, so no "fixed" appears here or in the second frame. The
    // loader finishes its update before it is destroyed, and the new scene's recorder first runs
    // in the next frame.
    engine.Frame(0.001);
    EXPECT_EQ(gOrder, (std::vector<std::string>{"requested", "loader destroyed"}));
    EXPECT_EQ(engine.scene().Find("loader"), nullptr);
    ASSERT_NE(engine.scene().Find("game"), nullptr);
    EXPECT_EQ(engine.sceneGeneration(), 1u);
    gOrder.clear();
    engine.Frame(0.001);
    EXPECT_EQ(gOrder, (std::vector<std::string>{"update", "late"}));
}

}  // namespace
