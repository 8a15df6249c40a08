#include <gtest/gtest.h>

#include <algorithm>

#include "game/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/EnvironmentLook.h"
#include "platform/graphics/Renderers.h"
#include "platform/runtime/Engine.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/TestLevels.h"

namespace {

using scenetest::GameSession;

// The end of a level as a player sees it: the last rope draws itself in, glowing, until just before
// the confetti, which bursts from every rod in the colours of the level's ropes.
TEST(LevelEnd, TheLastRopeFillsThePauseAndConfettiComesInTheRopesColours) {
    scenetest::GameSessionOptions o;
    o.levelFiles = {
        {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.7f, 0.0f, {0}}, {0.7f, 0.0f, {0}}})}};
    GameSession session(o);
    ASSERT_TRUE(session.AdvanceUntil([&] { return session.State() == "SelectState"; }, 5.0));
    Rope* rope = session.game.levelManager->Ropes.at(0).get();
    ASSERT_NE(rope, nullptr);
    const glm::vec4 ropeColor = rope->MyColor;
    ASSERT_TRUE(session.Tap(0));
    ASSERT_TRUE(session.AdvanceUntil([&] { return session.State() == "TargetingState"; }, 2.0));
    ASSERT_TRUE(session.Tap(1));
    ASSERT_TRUE(session.AdvanceUntil([&] { return session.State() == "GameOverState"; }, 3.0));

    // From the pass: the rope is still on screen for most of the 1.5 s before the confetti...
    auto confettiPlaying = [&] {
        int playing = 0;
        for (const auto& rod : session.game.levelManager->Rods)
            if (rod && rod->ConfettiEffect)
                for (auto* e : rod->ConfettiEffect->GetComponentsInChildren<tu::ParticleEffect>())
                    playing += e->isPlaying();
        return playing;
    };
    session.AdvanceUntil([] { return false; }, 1.1);
    EXPECT_TRUE(rope->gameObject().activeSelf()) << "the last rope vanished early, leaving an empty board";
    EXPECT_EQ(confettiPlaying(), 0);
    // ...and gone, with its pop, by the time the confetti bursts from every rod.
    session.AdvanceUntil([] { return false; }, 0.5);
    EXPECT_FALSE(rope->gameObject().activeSelf());
    EXPECT_EQ(confettiPlaying(), 2) << "every rod bursts";
    for (const auto& rod : session.game.levelManager->Rods) {
        if (!rod || !rod->ConfettiEffect) continue;
        auto* flakes = rod->ConfettiEffect->GetComponentInChildren<tu::ParticleEffect>();
        ASSERT_NE(flakes, nullptr);
        EXPECT_NE(std::find(flakes->palette.begin(), flakes->palette.end(), ropeColor), flakes->palette.end())
            << "the confetti is not in the rope's colour";
    }
}

// No grey first frame: the scene comes up with an environment already shown, before any frame runs.
TEST(FirstFrame, TheSceneComesUpWithItsEnvironmentShowing) {
    scenetest::GameSessionOptions o;
    o.levelFiles = {
        {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.7f, 0.0f, {0}}, {0.7f, 0.0f, {0}}})}};
    GameSession session(o);
    const tu::EnvironmentLook* look = session.engine->scene().FindComponent<tu::EnvironmentLook>();
    ASSERT_NE(look, nullptr) << "the first frame would draw the camera's plain background";
    EXPECT_TRUE(look->gameObject().activeInHierarchy());
}

}  // namespace
