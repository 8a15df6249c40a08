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
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "scene/testing/TestLevels.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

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
    void Boot() {
        GameAppOptions o;
        o.profileDir = root / "profile";
        o.assetsDir = root / "assets";
        o.configDir = root / "config";
        o.keepReadOut = true;
        AppDriver::Boot(o);
    }
    // The challenge triple every challenge report carries.
    void ExpectFirstChallenge(const std::string& type, size_t count) {
        std::vector<json> e = Events(type);
        ASSERT_EQ(e.size(), count) << type;
        EXPECT_EQ(Param(e.back(), "challengeID"), 1) << type;
        EXPECT_EQ(Param(e.back(), "LevelID"), 101) << type;
        EXPECT_EQ(Param(e.back(), "challenge_type"), "time") << type;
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

    // The clock runs out: the fail screen offers only the video retry (never won before).
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeFailedState"; }, 30));
    ExpectFirstChallenge("challenge_level_failed", 1);
    EXPECT_FALSE(Ui("RetryButton/FailedButton").is_null());
    EXPECT_TRUE(Ui("FreeRetryButton").is_null());
    ASSERT_TRUE(AdvanceUntil([&] { return Ui("FailedButton").value("interactable", false); }, 10));
    Click("FailedButton");
    Advance(0.2);
    ExpectFirstChallenge("retry_challenge_rw_tapped", 1);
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
    EXPECT_EQ(app().prefs().GetInt("ChallengePassed10", 0), 1);
    EXPECT_EQ(app().prefs().GetInt("ChallengeRewardTaken10", 0), 1);
    const int best = app().prefs().GetInt("ChallengeBestValue10", 0);
    EXPECT_GT(best, 0);
    EXPECT_LT(best, 20);
}

}  // namespace
