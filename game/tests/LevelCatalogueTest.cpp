/*
 * Checks how a level order string and the loaded level assets together decide which level a
 * player's progress leads to. A typical test fills mLoadedLevels through Assets, parses an order
 * with CreateLevelIndexes, then asks the manager for a position, an id or an asset. Order strings
 * count from 1 while ids, positions and saved progress count from 0, so the entry "1" means id 0.
 * The preference store belongs to the fixture and is registered globally for the length of one
 * test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/GameOverState.h"
#include "game/LevelManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "services/PangolinConnection.h"

namespace {

struct Catalogue : ::testing::Test {
    tu::PreferenceStore store;
    LevelManager manager;
    tu::LogCapture log;

    // The registered pointer refers to a fixture member, so TearDown has to clear it before the
    // fixture is destroyed.
    void SetUp() override { PlayerPreferences::SetPreferenceStore(&store); }
    void TearDown() override { PlayerPreferences::SetPreferenceStore(nullptr); }

    // Replaces the loaded levels with ids 0 to count - 1. Names run one ahead of ids: Assets(3)
    // gives Level_1 with id 0 up to Level_3 with id 2.
    void Assets(int count) {
        manager.mLoadedLevels.clear();
        for (int id = 0; id < count; ++id) {
            auto l = std::make_shared<LoadedLevel>();
            l->name = "Level_" + std::to_string(id + 1);
            l->GameModeInfo.LevelID_Index = id;
            manager.mLoadedLevels.push_back(l);
        }
    }
};

TEST_F(Catalogue, TheDefaultOrderHas122IdsAndTheTutorialPositions) {
    manager.CreateLevelIndexes(PangolinConnection::DefaultLevelIDs);
    const auto& ids = manager.LevelIndexes();
    ASSERT_EQ(ids.size(), 122u);
    EXPECT_EQ(ids.front(), 0);
    EXPECT_EQ(ids.back(), 119);
    for (int missing = 101; missing <= 112; ++missing)
        EXPECT_EQ(std::count(ids.begin(), ids.end(), missing), 0) << missing;
    EXPECT_EQ(manager.KnodeTutorialPosition, 6);
    EXPECT_EQ(manager.LockTutorialPosition, 20);
}

TEST_F(Catalogue, TheMechanicBarFillsBetweenMechanicLevels) {
    tu::Scene scene;
    auto& state = scene.CreateObject("GameOver").AddComponent<GameOverState>();
    // Positions 6, 20 and 29 with the default order: the knot bar fills 3/6 → 4/6 after position 3,
    // reaches 6/6 after position 5, and the lock bar starts at 1/14 after position 6.
    state.mKnodeLevel = 6;
    state.mLockLevel = 20;
    state.mMultiRingLevel = 29;
    state.GiftProgressFilling = false;
    struct Case {
        int level;
        float expected;
    } cases[] = {{3, 3.0f / 6}, {4, 4.0f / 6}, {6, 1.0f}, {7, 1.0f / 14}, {20, 1.0f}, {25, 5.0f / 9}};
    // Progress is measured from the previous mechanic level to the next: level 25 gives (25 - 20)
    // / (29 - 20) = 5/9. A mechanic level itself counts as a full bar, not as the empty start of
    // the next one.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(state.CalculateMechanicExp(c.level, false), c.expected) << c.level;
    EXPECT_EQ(state.CalculateMechanicExp(30, false), 0.0f);  // past the last mechanic, without the gift
}

TEST_F(Catalogue, TheRepeatRuleCyclesTheLastPositions) {
    // More assets than the 122 positions, so the order alone sets the playable length.
    Assets(134);
    manager.CreateLevelIndexes(PangolinConnection::DefaultLevelIDs);
    manager.repeat_last_level = 20;
    // The last 20 positions are 102 to 121. Progress 122 is the first past the end and returns to
    // 102; 1000 gives (1000 - 122) % 20 = 18, hence position 120.
    struct Case {
        int progress;
        int position;
    } cases[] = {
        {0, 0}, {121, 121}, {122, 102}, {141, 121}, {142, 102}, {161, 121}, {1000, 102 + (1000 - 122) % 20}};
    for (const auto& c : cases) EXPECT_EQ(manager.GetLevelIndex(c.progress), c.position) << c.progress;
}

TEST_F(Catalogue, PlayableLengthIsTheShorterOfOrderAndAssets) {
    // Ten assets against twelve ids leave ten playable positions, of which 7 to 9 repeat: progress
    // 12 gives 7 + (12 - 10) % 3 = 9.
    Assets(10);
    manager.CreateLevelIndexes("1,2,3,4,5,6,7,8,9,10,11,12");
    manager.repeat_last_level = 3;
    EXPECT_EQ(manager.GetLevelIndex(9), 9);
    EXPECT_EQ(manager.GetLevelIndex(10), 7);
    EXPECT_EQ(manager.GetLevelIndex(12), 9);
}

TEST_F(Catalogue, WithNothingToRepeatThePlayerStaysOnTheLastPosition) {
    Assets(5);
    manager.CreateLevelIndexes("1,2,3,4,5");
    // A repeat count of zero leaves no cycle to take a remainder by, so progress is clamped to the
    // range 0 to 4 instead.
    manager.repeat_last_level = 0;
    EXPECT_EQ(manager.GetLevelIndex(4), 4);
    EXPECT_EQ(manager.GetLevelIndex(5), 4);
    EXPECT_EQ(manager.GetLevelIndex(500), 4);
    EXPECT_EQ(manager.GetLevelIndex(-3), 0);
}

TEST_F(Catalogue, AnIdWithoutAssetFallsBackToThePosition) {
    Assets(6);
    // Parsed to ids 2, 0, 39, 1, 5, 4. Only 39 lies outside the loaded ids 0 to 5, so position 2
    // yields its own number as the id.
    manager.CreateLevelIndexes("3,1,40,2,6,5");
    struct Case {
        int saved;
        int id;
    } cases[] = {{0, 2}, {1, 0}, {2, 2}, {3, 1}, {4, 5}, {5, 4}};
    for (const auto& c : cases) {
        store.SetInt(PreferenceKeys::LastLevel, c.saved);
        EXPECT_EQ(manager.GetCurrentLevelID_Index(false), c.id) << c.saved;
    }
    EXPECT_EQ(manager.GetLevelID_Index(3), 2);  // 1-based level 3 → position 2 → id 40 has no asset
}

TEST_F(Catalogue, BadOrderEntriesAreSkippedAndAnEmptyOrderUsesTheBuiltInOne) {
    // The space before 2 is tolerated, "x" is logged and dropped, the empty entry is dropped, and
    // 0 is dropped because order entries start at 1.
    manager.CreateLevelIndexes("1, 2,x,,0,3");
    EXPECT_EQ(manager.LevelIndexes(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(log.Contains("\"x\""));
    manager.CreateLevelIndexes("nonsense");
    EXPECT_EQ(manager.LevelIndexes().size(), 122u);
}

TEST_F(Catalogue, LookupsFindAssetsByIdNotByPlace) {
    Assets(3);
    // Slot 0 now holds id 2, so a lookup by slot would return Level_3 and fail the name check
    // below.
    std::swap(manager.mLoadedLevels[0], manager.mLoadedLevels[2]);
    ASSERT_NE(manager.GetLoadedLevel(0), nullptr);
    EXPECT_EQ(manager.GetLoadedLevel(0)->name, "Level_1");
    EXPECT_EQ(manager.GetLoadedLevel(7), nullptr);
    auto info = manager.GetCurrentGameModeInfo(1);
    EXPECT_EQ(info->LevelID_Index, 1);
    EXPECT_EQ(info->CurrentValue, -1);
}

TEST_F(Catalogue, OnlyTheListedLevelsSendASocialEvent) {
    for (int level = 1; level <= 160; ++level) manager.CheckSocialEventLevel(level);
    // The total pins down that no unlisted level logs an event; the two names below are only
    // samples.
    EXPECT_EQ(log.Count("Social app event level"), 7u);
    EXPECT_TRUE(log.Contains("level30"));
    EXPECT_TRUE(log.Contains("level150"));
}

}  // namespace
