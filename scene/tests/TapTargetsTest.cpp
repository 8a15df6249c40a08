#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/camera/Camera.h"
#include "platform/input/Pointer.h"
#include "platform/runtime/Engine.h"
#include "puzzle/InputManager.h"
#include "puzzle/Rod.h"
#include "puzzle/RodGeometry.h"
#include "puzzle/RopeController.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/TestLevels.h"

namespace {

using scenetest::GameSession;
using scenetest::RodSpec;

void Press(glm::vec2 p) {
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, p);
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Down, p);
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Up, p);
}

}  // namespace

// A finger lands beside the thin rod as often as on it: a tap 25 px to either side of a rod (at
// 540 × 960) lifts that rod's end, in every row of a full 3 × 3 board, where the targets of the rows
// overlap on screen.
TEST(TapTargets, ATapBesideEachRodOfANineRodLevelSelectsThatRod) {
    for (float dx : {-25.0f, 25.0f}) {
        scenetest::GameSessionOptions o;
        std::vector<RodSpec> rods;
        for (float z : {-0.7f, 0.0f, 0.7f})
            for (float x : {-0.7f, 0.0f, 0.7f}) rods.push_back({x, z, {}});
        // Rope r has its two ends on rods r and r + 4 (mod 9), so no rod is finished at the start.
        for (int r = 0; r < 4; ++r) rods[size_t(r)].slots = {r}, rods[size_t(r + 4)].slots = {r};
        rods[8].slots = {4};
        rods[4].slots.push_back(4);
        o.levelFiles = {{"Level1", scenetest::SnapshotLevelJson(0, 0, 0, rods)}};
        // Past the first level, whose tutorial allows one rod only, and straight into play.
        o.prefs = {{"LastLevel", 1}};
        o.remote = {{"challenge_mode", "false"}};
        GameSession session(o);
        ASSERT_TRUE(session.AdvanceUntil([&] { return session.State() == "SelectState"; }, 5.0));
        session.AdvanceUntil([] { return false; }, 0.5);
        for (int name = 0; name < 9; ++name) {
            SCOPED_TRACE("rod " + std::to_string(name) + ", " + std::to_string(int(dx)) + " px");
            Rod* rod = session.FindRod(name);
            ASSERT_NE(rod, nullptr);
            glm::vec3 s = session.game.camera->WorldToScreenPoint(
                rod->transform().TransformPoint(RodGeometry::kTapPoint * 0.5f));
            Press({s.x + dx, s.y});
            ASSERT_TRUE(session.AdvanceUntil([&] { return session.State() == "TargetingState"; }, 2.0))
                << "nothing was lifted";
            const auto& move = session.game.gameManager->RopeController->MoveData;
            ASSERT_TRUE(move);
            bool fromThisRod = false;
            for (const Path& p : rod->Paths) fromThisRod = fromThisRod || &p == move->SelectedPath();
            EXPECT_TRUE(fromThisRod);
            // Back home, on the rod itself.
            ASSERT_TRUE(session.Tap(name));
            ASSERT_TRUE(session.AdvanceUntil([&] { return session.State() == "SelectState"; }, 3.0));
        }
    }
}
