// The level map in the real game scene: which window of levels it lays out, which are passed, where
// the marker goes, the chests and challenge icons, the environment groups, and when it shows at all.
#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "game/LoadedLevel.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/MapItem.h"
#include "puzzle/MapState.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/TestLevels.h"

namespace {

using scenetest::GameSession;

// Twenty one-rope levels in the order list "1,...,20", so the order's repeat rule is reached quickly.
scenetest::GameSessionOptions MapOptions(const std::string& mode = "environment_map") {
    scenetest::GameSessionOptions o;
    std::string order;
    for (int id = 0; id < 20; ++id) {
        o.levelFiles.push_back(
            {"Level" + std::to_string(id + 1),
             scenetest::SnapshotLevelJson(id, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}})});
        order += (id ? "," : "") + std::to_string(id + 1);
    }
    o.remote = {
        {"map_mode", mode}, {"level_index", order}, {"repeat_max_level", "5"}, {"gift_experience", "20"}};
    o.prefs = {{"LastLevel", 1}, {"KnodeTutorial", 1}, {"LockTutorial", 1}};
    return o;
}

struct Shown {
    int first = 0, last = 0, current = -1;
    std::vector<int> passed, chests, challenges;
};

Shown Read(const MapState& map, const tu::GameObject& marker) {
    Shown s;
    for (const auto& item : map.MapItems()) {
        const int level = item->Level();
        if (s.first == 0 || level < s.first) s.first = level;
        s.last = std::max(s.last, level);
        if (item->IsPassed()) s.passed.push_back(level);
        if (item->Chest()) s.chests.push_back(level);
        if (item->transform().localScale.x == 1.5f) s.challenges.push_back(level);
        if (marker.parent() == &item->gameObject()) s.current = level;
    }
    return s;
}

// For the first level, one in the middle, the last of the order list and one past it (where the order
// repeats its tail but the map goes on counting): the window, the passed levels and the marker.
TEST(LevelMap, LaysOutTheWindowAroundTheLevelAndMovesTheMarkerOn) {
    struct Case {
        int asked;  // the 1-based level about to be played
        int first, last, marker;
    };
    const Case cases[] = {
        {1, 1, 30, 1},     // nothing passed yet: no animation, marker on level 1
        {12, 1, 40, 12},   // level 11 was just passed
        {20, 1, 48, 20},   // the last level of the order list
        {60, 29, 88, 60},  // long past it: max(1, n - 31) to n + 28
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.asked));
        GameSession session(MapOptions());
        MapState& map = *session.game.stateMachine->MapState;
        ASSERT_TRUE(MapState::IsMapRemotelyOpen);
        ASSERT_TRUE(map.ShowMapState(*session.game.stateMachine->TapToStartState, c.asked));
        EXPECT_EQ(session.State(), "MapState");
        Shown s = Read(map, *map.YouAreHere);
        EXPECT_EQ(s.first, c.first);
        EXPECT_EQ(s.last, c.last);
        const int justPassed = c.asked > 1 ? c.asked - 1 : 0;
        // Before the animation: every level below the one just passed is passed, the marker on it.
        EXPECT_EQ(s.current, c.asked > 1 ? justPassed : 1);
        for (int level : s.passed) EXPECT_LT(level, c.asked > 1 ? justPassed : 1);
        EXPECT_EQ(int(s.passed.size()), std::max(0, justPassed - c.first));
        session.AdvanceUntil([] { return false; }, 3.0 * map.MoveNextSpeed + 0.5);
        s = Read(map, *map.YouAreHere);
        EXPECT_EQ(s.current, c.marker) << "the marker ends on the level to play";
        if (c.asked > 1) {
            EXPECT_EQ(int(s.passed.size()), justPassed - c.first + 1) << "the level just passed turns passed";
            EXPECT_TRUE(map.ItemOfLevel(justPassed)->IsPassed());
        }
        EXPECT_FALSE(map.ItemOfLevel(c.marker)->IsPassed());
        // Every tenth level is a challenge; with 20 experience a level a chest waits on every fifth
        // level not yet passed.
        for (int level : s.challenges) EXPECT_EQ(level % 10, 0);
        EXPECT_EQ(int(s.challenges.size()), c.last / 10 - (c.first - 1) / 10);
        for (int level : s.chests) {
            EXPECT_EQ(level % 5, 0);
            EXPECT_FALSE(map.ItemOfLevel(level)->IsPassed());
        }
        // The level to play sits in the screen's middle band when the map opens.
        const float y =
            map.MapItemParent->anchoredPosition().y +
            map.ItemOfLevel(c.marker)->gameObject().GetComponent<tu::RectTransform>()->anchoredPosition().y;
        if (c.asked > 3) EXPECT_NEAR(y, 960.0f, 200.0f);
    }
}

// Levels come in groups of eight, each group in its environment: the icons take its colour, its
// picture is shown, and the levels themselves are given that environment, round again after the last.
TEST(LevelMap, GroupsLevelsByEightIntoEnvironments) {
    GameSession session(MapOptions());
    MapState& map = *session.game.stateMachine->MapState;
    LevelManager& levels = *session.game.levelManager;
    const int environments = 3;
    for (int n = 1; n <= 20; ++n) {
        const LoadedLevel* level = levels.GetLoadedLevel(levels.GetLevelID_Index(n));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->EnvironmentID, ((n - 1) / 8) % environments) << "level " << n;
    }
    ASSERT_TRUE(map.ShowMapState(*session.game.stateMachine->TapToStartState, 42));
    session.AdvanceUntil([] { return false; }, 3.0);
    for (const auto& item : map.MapItems()) {
        if (item->IsPassed()) continue;
        const int env = map.EnvironmentOfLevel(item->Level());
        EXPECT_EQ(item->Icon->color, map.EnvironmentIconColors[size_t(env)]) << "level " << item->Level();
        EXPECT_EQ(env % environments, ((item->Level() - 1) / 8) % environments);
        EXPECT_TRUE(map.EnvironmentBgs[size_t(env)]->gameObject().activeSelf());
    }
}

TEST(LevelMap, ShowsOncePerLevelAndNeverWhenSwitchedOff) {
    {
        GameSession session(MapOptions());
        MapState& map = *session.game.stateMachine->MapState;
        ASSERT_TRUE(map.ShowMapState(*session.game.stateMachine->TapToStartState, 5));
        map.NextState();
        EXPECT_EQ(session.State(), "TapToStartState");
        EXPECT_TRUE(map.MapItems().empty()) << "leaving the map takes it down";
        EXPECT_FALSE(map.ShowMapState(*session.game.stateMachine->TapToStartState, 5));
        EXPECT_EQ(session.State(), "TapToStartState");
    }
    {
        GameSession session(MapOptions("no_map"));
        EXPECT_FALSE(MapState::IsMapRemotelyOpen);
        session.game.stateMachine->TurnTapToStartState();
        EXPECT_EQ(session.State(), "TapToStartState");
        for (int n = 1; n <= 20; ++n)
            EXPECT_EQ(session.game.levelManager->GetLoadedLevel(n - 1)->EnvironmentID, -1);
    }
}

}  // namespace
