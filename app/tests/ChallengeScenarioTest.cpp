// A challenge played through the automation interface on the headless game: passing level 10 offers
// the first challenge, accepting buys it, the clock runs out, a rewarded video retries it with its full
// time, and the win pays its reward once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/testing/AppDriver.h"
#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "scene/testing/TestLevels.h"
#include "services/CrossAdsManager.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Keys = std::vector<std::string>;

namespace {

// What a passed main level pays by default: 5 coins per level number.
constexpr float PayOfLevel(int number) {
    return 5.0f * float(number);
}

// Two rods, each holding one end of rope 0, so a single move from rod 0 to rod 1 solves the level.
json OneRopeLevel(int id, int mode = 0, int budget = 0) {
    return scenetest::SnapshotLevelJson(id, mode, budget, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}});
}

class ChallengeScenario : public ::testing::Test, protected apptest::AppDriver {
protected:
    void SetUp() override {
        root = apptest::ScenarioRoot("twistup-challenge");
        fs::create_directories(root / "assets" / "levels");
        fs::create_directories(root / "config");
        fs::create_directories(root / "profile");
    }
    void TearDown() override {
        Shutdown();
        fs::remove_all(root);
    }
    void Boot(const json& remote = nullptr) {
        GameAppOptions o;
        o.profileDir = root / "profile";
        o.assetsDir = root / "assets";
        o.configDir = root / "config";
        o.keepReadOut = true;
        if (!remote.is_null()) {
            std::ofstream(root / "remote.json") << json{{"tag", "t"}, {"data", remote}}.dump();
            o.remoteConfigPath = root / "remote.json";
        }
        AppDriver::Boot(o);
    }
    // Main levels 1 to 21 and two challenges: the first on time (20 s), the second on moves (3).
    void WriteLevels() {
        for (int id = 0; id < 21; ++id)
            std::ofstream(root / "assets" / "levels" / ("Level" + std::to_string(id + 1) + ".json"))
                << OneRopeLevel(id).dump();
        std::ofstream(root / "assets" / "levels" / "Challenge1.json") << OneRopeLevel(100, 2, 20).dump();
        std::ofstream(root / "assets" / "levels" / "Challenge2.json") << OneRopeLevel(101, 1, 3).dump();
    }
    // A new run on a profile with these saved values and coins, the ads filling, on the menu.
    void Start(json ints, float coins, const json& remote = nullptr) {
        Shutdown();
        fs::remove_all(root / "profile");
        ints["KnodeTutorial"] = 1;
        ints["LockTutorial"] = 1;
        apptest::WritePreferences(root / "profile", ints, {{"COIN", coins}});
        Boot(remote);
        Do({{"cmd", "ads"}, {"fill", 1.0}});
        Advance(1.0);
        ASSERT_EQ(State()["state"], "TapToStartState");
        PointerToSky();
    }
    // Plays the level on screen from the menu and claims its coins (a gift on the way is let go).
    void PlayAndClaim() {
        Click("TapToStartButton");
        Advance(1.0);
        Move(0, 1);
        ASSERT_TRUE(
            AdvanceUntil([&] { return !Ui("CoinButton").is_null() || !Ui("LoseItButton").is_null(); }, 12));
        if (!Ui("LoseItButton").is_null()) {
            Click("LoseItButton");
            Advance(0.5);
        }
        Click("CoinButton");
        Advance(3.0);
        // Between levels an interstitial may come; it closes after its five seconds.
        if (State()["ads"]["showing"] == "interstitial") {
            Advance(5.0);
            Click("AdCloseButton");
            Advance(0.2);
        }
    }
    // Waits out the count-in of a timed level, then wins it with its one move.
    void WinTheChallenge() {
        Advance(3.0);
        Move(0, 1);
        ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeWinState"; }, 6));
    }
    int Pref(const char* key, int fallback = 0) { return app().prefs().GetInt(key, fallback); }
    // The challenge triple every challenge report carries, and the report's parameters in the order
    // the record holds them (its numbers first, then its texts, each kind in the order sent).
    void ExpectFirstChallenge(const std::string& type, size_t count) {
        std::vector<json> e = Events(type);
        ASSERT_EQ(e.size(), count) << type;
        EXPECT_EQ(Param(e.back(), "challengeID"), 1) << type;
        EXPECT_EQ(Param(e.back(), "LevelID"), 101) << type;
        EXPECT_EQ(Param(e.back(), "challenge_type"), "time") << type;
        Keys order = {"challengeID", "LevelID", "challenge_type"};
        if (type == "challenge_opened") order = {"challengeID", "LevelID", "from", "challenge_type"};
        if (type == "retry_challenge_rw_tapped") order = {"challengeID", "LevelID", "challenge_type", "from"};
        EXPECT_EQ(ParamOrder(e.back()), order) << type;
    }

    fs::path root;
};

TEST_F(ChallengeScenario, ReachBuyLoseOnTimeRetryByVideoAndWin) {
    std::ofstream(root / "profile" / "preferences.json")
        << R"({"format": 1, "ints": {"LastLevel": 9, "KnodeTutorial": 1, "LockTutorial": 1},
              "floats": {"COIN": 300}, "strings": {}})";
    for (int id = 0; id < 11; ++id)
        std::ofstream(root / "assets" / "levels" / ("Level" + std::to_string(id + 1) + ".json"))
            << OneRopeLevel(id).dump();
    std::ofstream(root / "assets" / "levels" / "Challenge1.json") << OneRopeLevel(100, 2, 20).dump();
    Boot();
    Do({{"cmd", "ads"}, {"fill", 1.0}});
    Advance(1.0);
    ASSERT_EQ(State()["state"], "TapToStartState");
    PointerToSky();
    Click("TapToStartButton");
    Advance(1.0);
    ASSERT_EQ(State()["levelName"], "Level10");
    Move(0, 1);
    ASSERT_TRUE(AdvanceUntil([&] { return !Ui("CoinButton").is_null(); }, 6));
    Click("CoinButton");
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeReachedState"; }, 4));
    ExpectFirstChallenge("challenge_reached", 1);
    const double coins = State()["coins"];
    ASSERT_GE(coins, 250.0);

    // Accept: bought for 250 and started.
    Click("AcceptButton");
    Advance(1.0);
    json s = State();
    EXPECT_EQ(s["coins"], coins - 250);
    EXPECT_TRUE(s["isChallenge"].get<bool>());
    ExpectFirstChallenge("challenge_opened", 1);
    EXPECT_EQ(Param(Events("challenge_opened")[0], "from"), "level_end");
    ExpectFirstChallenge("challenge_level_started", 1);
    // The purchase is reported once the cost is taken: the balance it names is what is left.
    std::vector<json> bought = Events("challenge_accepted", true);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["amount"], -250);
    EXPECT_EQ(bought[0]["final_amount"], int(coins) - 250);

    // The clock runs out: the fail screen offers only the video retry (never won before).
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeFailedState"; }, 30));
    ExpectFirstChallenge("challenge_level_failed", 1);
    EXPECT_FALSE(Ui("RetryButton/FailedButton").is_null());
    EXPECT_TRUE(Ui("FreeRetryButton").is_null());
    ASSERT_TRUE(AdvanceUntil([&] { return Ui("FailedButton").value("interactable", false); }, 10));
    // A video closed before its end pays nothing: the fail screen stays as it was.
    Click("FailedButton");
    Advance(2.0);
    ASSERT_EQ(State()["ads"]["showing"], "rewarded");
    Click("AdSkipButton");
    Advance(1.1);
    EXPECT_EQ(State()["state"], "ChallengeFailedState");
    ExpectFirstChallenge("challenge_level_started", 1);
    EXPECT_FALSE(Interactable("FailedButton")) << "waits for the next video";
    ASSERT_TRUE(AdvanceUntil([&] { return Ui("FailedButton").value("interactable", false); }, 10));
    Click("FailedButton");
    Advance(0.2);
    ExpectFirstChallenge("retry_challenge_rw_tapped", 2);
    ASSERT_EQ(State()["ads"]["showing"], "rewarded");
    Advance(15.2);
    Click("AdCloseButton");
    Advance(1.0);
    s = State();
    EXPECT_TRUE(s["isChallenge"].get<bool>()) << "the same challenge again";
    EXPECT_EQ(s["state"], "SelectState");
    ExpectFirstChallenge("challenge_level_started", 2);
    // The full limit again: after 15 s the clock still runs.
    Advance(15.0);
    EXPECT_EQ(State()["state"], "SelectState");

    // Win it: the reward is twice the cost, paid on the claim.
    Move(0, 1);
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeWinState"; }, 6));
    ExpectFirstChallenge("challenge_level_completed", 1);
    EXPECT_EQ(Ui("RewardText").value("text", ""), "500");
    const double before = State()["coins"];
    Click("ClaimButton");
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "TapToStartState"; }, 4));
    EXPECT_EQ(State()["coins"], before + 500);
    // The reward is reported as it is claimed, before the coins arrive.
    std::vector<json> paid = Events("challenge_complete", true);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0]["amount"], 500);
    EXPECT_EQ(paid[0]["final_amount"], int(before));
    EXPECT_EQ(app().prefs().GetInt("ChallengePassed10", 0), 1);
    EXPECT_EQ(app().prefs().GetInt("ChallengeRewardTaken10", 0), 1);
    const int best = app().prefs().GetInt("ChallengeBestValue10", 0);
    EXPECT_GT(best, 0);
    EXPECT_LT(best, 20);
}

// The offer comes once, right after level 10; declining it says whether the cost was covered, and
// 250 coins cover a cost of 250. Level 20 offers the second challenge, no level between offers any.
TEST_F(ChallengeScenario, EachOfferComesOnceAndItsDeclineSaysWhetherTheCostWasCovered) {
    WriteLevels();
    struct Case {
        float coinsAtOffer;
        bool affordable;
        const char* sent;
    };
    const Case cases[] = {{249, false, "False"}, {250, true, "True"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        Start({{"LastLevel", 9}}, c.coinsAtOffer - PayOfLevel(10));
        PlayAndClaim();
        ASSERT_EQ(State()["state"], "ChallengeReachedState");
        ASSERT_EQ(State()["coins"], c.coinsAtOffer);
        EXPECT_EQ(Interactable("AcceptButton"), c.affordable);
        Click("MaybeLaterButton");
        Advance(0.5);
        EXPECT_EQ(State()["state"], "TapToStartState");
        std::vector<json> rejected = Events("challenge_rejected");
        ASSERT_EQ(rejected.size(), 1u);
        EXPECT_EQ(Param(rejected[0], "is_affordable"), c.sent);
        EXPECT_EQ(Param(rejected[0], "challengeID"), 1);
        EXPECT_EQ(ParamOrder(rejected[0]),
                  (Keys{"challengeID", "LevelID", "is_affordable", "challenge_type"}));
        EXPECT_EQ(State()["coins"], c.coinsAtOffer) << "declining costs nothing";
        EXPECT_EQ(Pref("ChallengeUnlock10"), 0);

        for (int level = 11; level <= 20; ++level) {
            PlayAndClaim();
            const bool offer = level == 20;
            ASSERT_EQ(State()["state"], offer ? "ChallengeReachedState" : "TapToStartState") << level;
        }
        std::vector<json> reached = Events("challenge_reached");
        ASSERT_EQ(reached.size(), 2u) << "one offer per challenge";
        EXPECT_EQ(Param(reached[1], "challengeID"), 2);
        EXPECT_EQ(Param(reached[1], "LevelID"), 102);
        EXPECT_EQ(Param(reached[1], "challenge_type"), "move");
    }
}

// A challenge won before is replayed from its card and, lost on time, retried for free with its full
// clock; a win pays nothing the second time and goes straight back to the menu, and only a better
// result replaces the best.
TEST_F(ChallengeScenario, AChallengeWonBeforeRetriesForFreeAndPaysNothingAgain) {
    WriteLevels();
    Start({{"LastLevel", 25},
           {"ChallengeUnlock10", 1},
           {"ChallengePassed10", 1},
           {"ChallengeRewardTaken10", 1},
           {"ChallengeBestValue10", 15}},
          100);
    Click("ChallengesButton");
    Advance(0.5);
    ASSERT_EQ(Ui("Card0/OpenButton/Caption").value("text", ""), "PLAY");
    EXPECT_EQ(Ui("Card0/StatusText").value("text", ""), "BEST SCORE \n00:15");
    Click("Game/Canvas/ChallengesPanel/Grid/Card0/OpenButton");
    Advance(1.0);
    json s = State();
    EXPECT_EQ(s["state"], "SelectState");
    EXPECT_TRUE(s["isChallenge"].get<bool>());
    EXPECT_TRUE(Ui("ChallengesPanel/Title").is_null()) << "the panel goes with the menu";
    ExpectFirstChallenge("replay_challenge_tapped", 1);
    EXPECT_EQ(ParamOrder(Events("replay_challenge_tapped")[0]),
              (Keys{"challengeID", "LevelID", "challenge_type"}));

    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeFailedState"; }, 30));
    EXPECT_TRUE(Ui("RetryButton/FailedButton").is_null()) << "no video for a challenge won before";
    ASSERT_TRUE(Interactable("FreeRetryButton"));
    Click("FreeRetryButton");
    Advance(1.0);
    EXPECT_EQ(State()["state"], "SelectState");
    ExpectFirstChallenge("free_replay_challenge_tapped", 1);
    ExpectFirstChallenge("challenge_level_started", 2);
    Advance(18.0);
    ASSERT_EQ(State()["state"], "SelectState") << "the full clock again";

    // Won after some 17 s of play: worse than 15, so the best stays; no reward, no pause.
    Move(0, 1);
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeWinState"; }, 6));
    EXPECT_EQ(Ui("RewardText").value("text", ""), "0");
    EXPECT_EQ(Pref("ChallengeBestValue10"), 15);
    Click("ClaimButton");
    Advance(0.1);
    EXPECT_EQ(State()["state"], "TapToStartState") << "a win that pays nothing goes on at once";
    EXPECT_EQ(State()["coins"], 100.0);
    EXPECT_TRUE(Events("challenge_complete", true).empty()) << "no transaction for nothing";

    // Played again and won at once: the better result is kept.
    PointerToSky();
    Click("ChallengesButton");
    Advance(0.5);
    Click("Game/Canvas/ChallengesPanel/Grid/Card0/OpenButton");
    Advance(1.0);
    WinTheChallenge();
    EXPECT_LT(Pref("ChallengeBestValue10"), 15);
    EXPECT_EQ(Ui("RewardText").value("text", ""), "0");
}

// Inside a challenge the restart button starts the same challenge again with its full clock and says
// so; giving up on the fail screen goes back to the menu, whose next level is the player's own again.
TEST_F(ChallengeScenario, ARestartKeepsTheChallengeAndGivingUpLeavesIt) {
    WriteLevels();
    Start({{"LastLevel", 25}, {"ChallengeUnlock10", 1}, {"ChallengePassed10", 1}}, 100);
    const std::string ownLevel = State()["levelName"];
    Click("ChallengesButton");
    Advance(0.5);
    Click("Game/Canvas/ChallengesPanel/Grid/Card0/OpenButton");
    Advance(1.0);
    ASSERT_TRUE(State()["isChallenge"].get<bool>());
    EXPECT_FALSE(Ui("TimeCountdownPanel/Label").is_null()) << "the clock says it is a challenge";
    Advance(8.0);
    const std::string running = Ui("TimeCountdownText").value("text", "");
    EXPECT_NE(running, "00:20");

    Click("RestartButton");
    Advance(1.0);
    json s = State();
    EXPECT_EQ(s["state"], "SelectState");
    EXPECT_TRUE(s["isChallenge"].get<bool>()) << "the restart stays in the challenge";
    ExpectFirstChallenge("restart_challenge_tapped", 1);
    EXPECT_TRUE(Events("restart_tapped").empty()) << "a challenge's restart is not a level's";
    EXPECT_EQ(Ui("TimeCountdownText").value("text", ""), "00:20") << "the full clock again";
    EXPECT_FALSE(Ui("TimeCountdownPanel/Label").is_null()) << "still named a challenge";
    Advance(12.0);
    ASSERT_EQ(State()["state"], "SelectState") << "the clock began again at the restart";

    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeFailedState"; }, 15));
    ExpectFirstChallenge("challenge_level_failed", 1);
    Click("ContinueButton");
    Advance(0.5);
    EXPECT_EQ(State()["state"], "TapToStartState");
    ExpectFirstChallenge("giveup_challenge_tapped", 1);
    EXPECT_EQ(Pref("ChallengePassed10"), 1) << "giving up takes nothing away";
    EXPECT_EQ(State()["coins"], 100.0);

    PointerToSky();
    Click("TapToStartButton");
    Advance(1.0);
    s = State();
    EXPECT_FALSE(s["isChallenge"].get<bool>());
    EXPECT_EQ(s["levelName"], ownLevel) << "the menu plays the player's own next level";
    EXPECT_TRUE(Ui("TimeCountdownPanel").is_null()) << "no clock on a main level";
    EXPECT_EQ(Events("challenge_level_started").size(), 1u) << "a restart is no new start";
}

// From the panel: the cross promotion's video hides while it is open; a failed card's video retry waits
// for a video and restarts its challenge; a card bought with coins counts the balance down and starts
// its challenge; the panel never stays over a challenge, and the top bar keeps the player's level.
TEST_F(ChallengeScenario, ThePanelsCardsRetryByVideoAndBuyAndStartTheirChallenges) {
    WriteLevels();
    fs::copy(fs::path(TWISTUP_ASSETS_DIR) / "promo", root / "assets" / "promo");
    Start(
        {{"LastLevel", 25}, {"ChallengeUnlock10", 1}}, 800,
        {{"keys", {"cross_promotion_active", "cross_promotion_level_interval", "cross_promotion_creatives"}},
         {"values", {"true", "1", "tm_1"}}});
    tu::GameObject& promotion = *app().game().gameManager->CrossAdsManager->VideoContent;
    ASSERT_TRUE(promotion.activeSelf()) << "the menu shows the promotion";
    ASSERT_FALSE(State()["ads"]["rewardedReady"].get<bool>()) << "the panel opens before a video is ready";
    Click("ChallengesButton");
    Advance(0.1);
    EXPECT_FALSE(promotion.activeSelf()) << "the panel takes the promotion away";
    EXPECT_TRUE(Ui("TapToStartScreen/Title").is_null()) << "the panel's heading replaces the menu's";
    EXPECT_EQ(Ui("Card0/OpenButton/Caption").value("text", ""), "RETRY");
    EXPECT_FALSE(Interactable("Card0/OpenButton"));
    ASSERT_TRUE(AdvanceUntil([&] { return State()["ads"]["rewardedReady"] == true; }, 10));
    Advance(0.1);
    ASSERT_TRUE(Interactable("Card0/OpenButton")) << "the retry opens up once a video is ready";
    // The banner loaded meanwhile, but the panel covers the bottom of the screen: it stays away.
    Advance(3.0);
    EXPECT_FALSE(State()["ads"]["bannerArea"].get<bool>()) << "no banner over the open panel";
    Click("CloseButton");
    Advance(0.1);
    EXPECT_TRUE(promotion.activeSelf()) << "and brings it back as it closes";
    EXPECT_TRUE(State()["ads"]["bannerArea"].get<bool>()) << "the banner comes back with the menu";
    EXPECT_FALSE(Ui("TapToStartScreen/Title").is_null());

    Click("ChallengesButton");
    Advance(0.1);
    // A retry video skipped before its end starts nothing; the card waits for the next video.
    Click("Game/Canvas/ChallengesPanel/Grid/Card0/OpenButton");
    Advance(2.0);
    ASSERT_EQ(State()["ads"]["showing"], "rewarded");
    Click("AdSkipButton");
    Advance(1.1);
    EXPECT_EQ(State()["state"], "TapToStartState");
    EXPECT_FALSE(State()["isChallenge"].get<bool>());
    EXPECT_FALSE(Interactable("Card0/OpenButton")) << "no live button without a video";
    ASSERT_TRUE(AdvanceUntil([&] { return Interactable("Card0/OpenButton"); }, 10));
    Click("Game/Canvas/ChallengesPanel/Grid/Card0/OpenButton");
    Advance(0.2);
    std::vector<json> retry = Events("retry_challenge_rw_tapped");
    ASSERT_EQ(retry.size(), 2u);
    EXPECT_EQ(Param(retry[1], "from"), "challenge_menu");
    EXPECT_EQ(ParamOrder(retry[1]), (Keys{"challengeID", "LevelID", "challenge_type", "from"}));
    ASSERT_EQ(State()["ads"]["showing"], "rewarded");
    Advance(15.2);
    Click("AdCloseButton");
    Advance(1.0);
    json s = State();
    EXPECT_EQ(s["state"], "SelectState");
    EXPECT_TRUE(s["isChallenge"].get<bool>());
    EXPECT_TRUE(Ui("ChallengesPanel/Title").is_null()) << "the panel closed as the challenge started";
    EXPECT_EQ(Ui("Hud/LevelText").value("text", ""), "26") << "the player's level, not the challenge's";
    EXPECT_EQ(Ui("TimeCountdownText").value("text", ""), "00:20");
    WinTheChallenge();
    Click("ClaimButton");
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "TapToStartState"; }, 4));
    EXPECT_EQ(State()["coins"], 1300.0);
    EXPECT_EQ(Pref("ChallengePassed10"), 1);
    EXPECT_EQ(Pref("ChallengeRewardTaken10"), 1);
    EXPECT_LT(Pref("ChallengeBestValue10", -1), 20);

    // The second card: bought for 700, the counter counting down over a second.
    PointerToSky();
    Click("ChallengesButton");
    Advance(0.1);
    ASSERT_EQ(Ui("Card1/OpenButton/Caption").value("text", ""), "700");
    Click("Game/Canvas/ChallengesPanel/Grid/Card1/OpenButton");
    EXPECT_EQ(State()["coins"], 600.0) << "charged at once";
    Advance(0.5);
    const int shown = std::stoi(Ui("Hud/Coins/CoinText").value("text", "0"));
    EXPECT_GT(shown, 600);
    EXPECT_LT(shown, 1300);
    Advance(1.0);
    EXPECT_EQ(Ui("Hud/Coins/CoinText").value("text", ""), "600");
    s = State();
    EXPECT_EQ(s["state"], "SelectState");
    EXPECT_TRUE(s["isChallenge"].get<bool>());
    EXPECT_EQ(Ui("MoveCountText").value("text", ""), "3") << "the move challenge's budget";
    EXPECT_FALSE(Ui("MoveCountPanel/Label").is_null()) << "the counter says it is a challenge";
    EXPECT_TRUE(Ui("ChallengesPanel/Title").is_null());
    EXPECT_EQ(Ui("Hud/LevelText").value("text", ""), "26");
    std::vector<json> opened = Events("challenge_opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(Param(opened[0], "from"), "challenge_menu");
    EXPECT_EQ(Param(opened[0], "challengeID"), 2);
    EXPECT_EQ(ParamOrder(opened[0]), (Keys{"challengeID", "LevelID", "from", "challenge_type"}));
    EXPECT_EQ(Pref("ChallengeUnlock20"), 1);

    // Restarted, it is still the challenge, and its counter still says so.
    Click("RestartButton");
    Advance(1.0);
    EXPECT_TRUE(State()["isChallenge"].get<bool>());
    EXPECT_EQ(Ui("MoveCountText").value("text", ""), "3");
    EXPECT_FALSE(Ui("MoveCountPanel/Label").is_null()) << "a restart keeps the caption";
    EXPECT_EQ(Pref("ChallengeUnlock20"), 1);
    EXPECT_EQ(State()["coins"], 600.0) << "a restart is not a second purchase";
}

}  // namespace
