// The challenge catalogue in the real game scene: cards from the challenge levels and the remote
// costs, buying, the saved best results, the reached offer, and the win and fail screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenges/ChallangeItem.h"
#include "challenges/ChallangesPanel.h"
#include "challenges/ChallengeStates.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "puzzle/GameMode.h"
#include "puzzle/GameModes.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/TestLevels.h"
#include "services/AdManager.h"

namespace {

using scenetest::GameSession;

constexpr int kTime = int(GameModes::TIME), kMove = int(GameModes::MOVE);

// Builds twelve main levels with ids 0 to 11 and three challenges with ids 100 to 102, far enough
// apart that a mix-up shows. The default costs equal the built-in list, so a test that must tell
// remote from built-in costs has to pass its own.
scenetest::GameSessionOptions Options(int lastLevel, const std::string& costs = "250,700,1000") {
    scenetest::GameSessionOptions o;
    std::string order;
    for (int id = 0; id < 12; ++id) {
        o.levelFiles.push_back(
            {"Level" + std::to_string(id + 1),
             scenetest::SnapshotLevelJson(id, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}})});
        // The order names the main levels alone, counted from one: "1,2,...,12". The challenges
        // are found by name instead.
        order += (id ? "," : "") + std::to_string(id + 1);
    }
    // Listed out of order: the panel goes by the number in the name.
    o.levelFiles.push_back({"Challenge2", scenetest::SnapshotLevelJson(
                                              101, kMove, 5, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}})});
    o.levelFiles.push_back({"Challenge1", scenetest::SnapshotLevelJson(
                                              100, kTime, 20, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}})});
    o.levelFiles.push_back({"Challenge3", scenetest::SnapshotLevelJson(
                                              102, kTime, 30, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}})});
    o.remote = {{"challenge_mode", "true"}, {"level_index", order}, {"challenge_level_costs", costs}};
    o.prefs = {{"LastLevel", lastLevel}, {"KnodeTutorial", 1}, {"LockTutorial", 1}};
    return o;
}

// A running game for one test. The accessors go through the global GameManager and
// PlayerPreferences, so they hold only while the session lives.
struct Game {
    explicit Game(int lastLevel, const std::string& costs = "250,700,1000")
        : session(Options(lastLevel, costs)) {
        // The condition never becomes true, so the session runs the full 0.5 and start-up can
        // build the cards before a test looks at them.
        session.AdvanceUntil([] { return false; }, 0.5);
    }
    GameManager& gm() { return *GameManager::Instance; }
    ChallangesPanel& panel() { return *gm().ChallengesPanel; }
    // at() throws on a missing card, where [] would read past the end.
    ChallangeItem& card(int i) { return *panel().ChallengeItems.at(i); }
    float coins() { return PlayerPreferences::instance->GetCoin(); }
    // SetCoin adds to the balance, so the difference is passed: going from 249 to 600 adds 351.
    void SetCoins(float c) { PlayerPreferences::instance->SetCoin(c - coins(), false); }
    tu::PreferenceStore& store() { return session.store; }
    GameSession session;
};

TEST(ChallengeCatalogue, CardsComeFromTheChallengeLevelsInNumberOrderWithTheRemoteCosts) {
    Game g(0);
    // An ASSERT, because the loop below would index cards that do not exist.
    ASSERT_EQ(g.panel().ChallengeItems.size(), 3u);
    const int ids[] = {100, 101, 102}, costs[] = {250, 700, 1000};
    for (int i = 0; i < 3; ++i) {
        // The files were listed as 2, 1, 3, so ids in rising order show that the cards were sorted
        // by number.
        EXPECT_EQ(g.card(i).LevelID_index, ids[i]);
        EXPECT_EQ(g.card(i).UnlockLevel, 10 * (i + 1));
        EXPECT_EQ(g.card(i).Cost, costs[i]);
        EXPECT_EQ(g.card(i).RewardValue, 2 * costs[i]);
    }
    EXPECT_TRUE(g.card(0).IsTimeChallenge());
    EXPECT_FALSE(g.card(1).IsTimeChallenge());
    EXPECT_EQ(g.panel().GetChallengeWithLevel(20), &g.card(1));
    // Only an exact unlock level matches; 15 lies between two cards and finds neither.
    EXPECT_EQ(g.panel().GetChallengeWithLevel(15), nullptr);
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo(&g.card(1));
    // Both ids count from one: card index 1 gives 2, and level id index 101 gives 102.
    EXPECT_EQ(info.challengeID, 2);
    EXPECT_EQ(info.levelID, 102);
    EXPECT_EQ(info.mode, "move");
}

TEST(ChallengeCatalogue, AShortOrBrokenCostListNeverInventsCosts) {
    struct Case {
        const char* costs;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"9,8", {9, 8}},              // too short: the third card cannot be costed
        {"5,x,7", {250, 700, 1000}},  // not numbers: the built-in list
        {" 1 , 2 ,3", {1, 2, 3}},     // spaces around the pieces are fine
    };
    for (const Case& c : cases) {
        // Built afresh for each case, since the costs are read at start-up; the old game is gone
        // before the next begins.
        Game g(0, c.costs);
        // In "5,x,7" the 5 is read before the x fails. Getting 250 for the first card shows that
        // the partial result was dropped, not mixed with the built-in list.
        ASSERT_EQ(g.panel().ChallengeItems.size(), c.expected.size()) << c.costs;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(g.card(i).Cost, c.expected[i]) << c.costs;
    }
}

TEST(ChallengeCatalogue, BuyingRefusesWithoutCoinsAndChargesOnce) {
    Game g(10);
    // Index 10 means that level 10 is passed, which opens the first card but not the second, whose
    // level is 20.
    g.gm().LevelManager->SetCurrentLevel(10);
    // One coin short of the cost of 250, to test the edge of the refusal.
    g.SetCoins(249);
    ChallangeItem& first = g.card(0);
    EXPECT_EQ(first.CurrentLook(), ChallangeItem::Look::Open);
    EXPECT_FALSE(first.Open());
    EXPECT_FALSE(first.IsUnlocked());
    EXPECT_EQ(g.coins(), 249.0f);

    g.SetCoins(600);
    EXPECT_TRUE(first.SetUnlock("challenge_menu"));
    EXPECT_FALSE(first.SetUnlock("challenge_menu")) << "a bought challenge is not bought again";
    // 600 - 250 = 350; a second charge would have left 100.
    EXPECT_EQ(g.coins(), 350.0f);
    // The key is the prefix followed by the unlock level 10, not by the card's index or level id.
    EXPECT_EQ(g.store().GetInt("ChallengeUnlock10", 0), 1);
    EXPECT_EQ(first.CurrentLook(), ChallangeItem::Look::Fail) << "bought, not yet won";
    EXPECT_EQ(g.card(1).CurrentLook(), ChallangeItem::Look::Locked) << "level 20 not yet passed";
}

// Lower results are better, for times and move counts alike. The largest int stands for no result
// yet, so any real first result beats it.
TEST(ChallengeCatalogue, AWinStoresABetterBestAndKeepsAWorseOneOut) {
    Game g(10);
    ChallangeItem& first = g.card(0);
    EXPECT_EQ(first.BestValue(), 2147483647);
    struct Step {
        int value, best;
        const char* shown;
    };
    // The steps build on one another: 125 is stored first, 130 is worse and changes nothing, and 9
    // replaces it. They also cover the text format, with 125 seconds as two minutes and five, and
    // 9 padded to two digits.
    const Step steps[] = {{125, 125, "02:05"}, {130, 125, "02:05"}, {9, 9, "00:09"}};
    for (const Step& s : steps) {
        first.SetPassed(s.value);
        EXPECT_EQ(g.store().GetInt("ChallengeBestValue10", 0), s.best);
        EXPECT_EQ(first.BestValueText(), s.shown);
    }
    EXPECT_TRUE(first.IsPassed());
    // Twice the cost of 250. Three wins in a row have not raised it, and it stays due until
    // GiveReward is called.
    EXPECT_EQ(first.GetReward(), 500);
    first.GiveReward();
    EXPECT_EQ(first.GetReward(), 0) << "the reward is paid once";
    g.card(1).SetPassed(4);
    EXPECT_EQ(g.card(1).BestValueText(), "4") << "a move challenge shows its count";
    // The second card saves under suffix 20, so its 4 cannot overwrite the first card's 9.
    EXPECT_EQ(g.store().GetInt("ChallengeBestValue20", 0), 4);
    EXPECT_EQ(first.BestValue(), 9) << "each challenge keeps its own best";
    EXPECT_FALSE(g.card(2).IsPassed());
    EXPECT_EQ(g.card(2).BestValue(), 2147483647);
}

TEST(ChallengeCatalogue, TheGridOpensOnTheLastReachableCard) {
    Game g(0);
    const int current[] = {0, 9, 10, 25, 40};
    // With three cards the highest start is 3 - 3 = 0, whatever the level.
    const int start[] = {0, 0, 0, 0, 0};  // three cards: always all in view
    for (size_t i = 0; i < 5; ++i) {
        g.gm().LevelManager->SetCurrentLevel(current[i]);
        EXPECT_EQ(g.panel().GridStart(), start[i]);
    }
    // The two sides of the boundary: at index 9 level 10 is still being played, at index 10 it is
    // passed.
    g.gm().LevelManager->SetCurrentLevel(9);
    EXPECT_TRUE(g.card(0).IsLevelLocked()) << "level 10 not yet passed";
    g.gm().LevelManager->SetCurrentLevel(10);
    EXPECT_FALSE(g.card(0).IsLevelLocked());

    // Seven cards: the panel opens on the last reachable one, three cards wide, never past the end.
    auto& items = g.panel().ChallengeItems;
    // The added cards unlock at 40, 50, 60 and 70. Their ids 103 to 106 have no level files, which
    // does not matter here, as GridStart asks the cards only whether they are locked.
    for (int i = 3; i < 7; ++i) {
        items.push_back(std::make_shared<ChallangeItem>());
        items.back()->SetData("", 100 + i, 10 * (i + 1), 100);
    }
    struct Case {
        int current, start;
    };
    // At 30 the first locked card is index 3, giving 2. At 69 it is index 6, and 5 is clamped to
    // 4, the last start that fills three places. At 70 and 500 nothing is locked, and the count of
    // 7 is clamped to 4 as well.
    const Case cases[] = {{0, 0}, {10, 0}, {30, 2}, {50, 4}, {69, 4}, {70, 4}, {500, 4}};
    for (const Case& c : cases) {
        g.gm().LevelManager->SetCurrentLevel(c.current);
        EXPECT_EQ(g.panel().GridStart(), c.start) << "at level index " << c.current;
    }
    // Two cards make 2 - 3 negative, so this covers the lower limit of 0 on the last start. Both
    // cards are reachable at index 40, so the unclamped value would be 2.
    items.resize(2);
    g.gm().LevelManager->SetCurrentLevel(40);
    EXPECT_EQ(g.panel().GridStart(), 0) << "two cards";
}

}  // namespace
