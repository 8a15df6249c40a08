// A challenge played through the automation interface on the headless game: passing level 10 offers
// the first challenge, accepting buys it, the clock runs out, a rewarded video retries it with its full
// time, and the win pays its reward once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "analytics/RemoteConfig.h"
#include "app/Automation.h"
#include "app/GameApp.h"
#include "platform/input/Pointer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "scene/testing/TestLevels.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Two rods, each holding one end of rope 0, so a single move from rod 0 to rod 1 solves the level.
json OneRopeLevel(int id, int mode = 0, int budget = 0) {
    return scenetest::SnapshotLevelJson(id, mode, budget, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}});
}

class ChallengeScenario : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        root = fs::temp_directory_path() / ("twistup-challenge-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "levels");
        fs::create_directories(root / "config");
        fs::create_directories(root / "profile");
        // The remote config is one shared instance, so values left by an earlier test in this
        // process would otherwise leak in.
        pangolin::RemoteConfig::GetInstance().Clear();
    }
    void TearDown() override {
        // The registered handlers use the app, so automation goes first, and the files go only
        // after the app is destroyed.
        automation.reset();
        app.reset();
        fs::remove_all(root);
    }
    // The test writes its preferences and level files before calling this, so the game starts from
    // them.
    void Boot() {
        GameAppOptions o;
        o.profileDir = root / "profile";
        o.assetsDir = root / "assets";
        o.configDir = root / "config";
        o.keepReadOut = true;
        app = std::make_unique<GameApp>(o);
        automation = std::make_unique<tu::Automation>();
        automation->Register("advance", [this](const json& c) {
            app->engine().Advance(c.at("seconds").get<double>());
            return json::object();
        });
        app->RegisterAutomation(*automation);
    }
    // Sends the command as text, the way an outside driver would. A refused command is recorded as
    // a test failure, but the test carries on with the answer.
    json Do(const json& command) {
        json answer = json::parse(automation->HandleLine(command.dump()));
        EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
        return answer;
    }
    void Advance(double s) { Do({{"cmd", "advance"}, {"seconds", s}}); }
    json State() { return Do({{"cmd", "state"}}); }
    void Click(const std::string& name) { Do({{"cmd", "click"}, {"name", name}}); }
    // The pauses give the rope end time to lift before the second tap, then to travel and settle
    // on the target rod.
    void Move(int from, int to) {
        Do({{"cmd", "tap_rod"}, {"rod", from}});
        Advance(0.7);
        Do({{"cmd", "tap_rod"}, {"rod", to}});
        Advance(1.2);
    }
    // Checks before each quarter second of game time and once more at the end, so 4 seconds means
    // up to 16 steps and 17 checks.
    template <typename F>
    bool AdvanceUntil(F done, double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            if (done()) return true;
            Advance(0.25);
        }
        return done();
    }
    // Finds the first element whose path ends with the name, so "RetryButton/FailedButton" can pin
    // down the parent as well. Returns null when nothing matches; calling value() on that null
    // throws.
    json Ui(const std::string& name) {
        // Held in a local because looping over a member of the temporary would leave the reference
        // dangling.
        const json state = State();
        for (const json& e : state["ui"]) {
            const std::string path = e["path"];
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
                return e;
        }
        return nullptr;
    }
    // Asks for records from 0 on each call, so counts build up over the whole test instead of
    // starting again at each step.
    std::vector<json> Events(const std::string& type) {
        std::vector<json> out;
        const json answer = Do({{"cmd", "events"}, {"since", 0}});
        for (const json& e : answer["events"])
            if (e["data"].value("type", "") == type) out.push_back(e["data"]);
        return out;
    }
    // Parameters are stored as numbered pairs: a name in key_int1 has its value in value_int1.
    // Searches slots 1 to 4 of each kind and returns null if the name is absent.
    static json Param(const json& record, const std::string& key) {
        for (const char* kind : {"int", "double", "string"})
            for (int i = 1; i <= 4; ++i)
                if (record.value(std::string("key_") + kind + std::to_string(i), "") == key)
                    return record[std::string("value_") + kind + std::to_string(i)];
        return nullptr;
    }
    // The challenge triple every challenge report carries.
    void ExpectFirstChallenge(const std::string& type, size_t count) {
        // Requires the exact running total, then inspects the newest record. A failed ASSERT
        // leaves only this helper, not the calling test.
        std::vector<json> e = Events(type);
        ASSERT_EQ(e.size(), count) << type;
        EXPECT_EQ(Param(e.back(), "challengeID"), 1) << type;
        EXPECT_EQ(Param(e.back(), "LevelID"), 101) << type;
        EXPECT_EQ(Param(e.back(), "challenge_type"), "time") << type;
    }

    fs::path root;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<tu::Automation> automation;
};

TEST_F(ChallengeScenario, ReachBuyLoseOnTimeRetryByVideoAndWin) {
    // LastLevel counts from zero, so 9 starts the game at Level10. The 300 coins cover the
    // challenge's price of 250.
    std::ofstream(root / "profile" / "preferences.json")
        << R"({"format": 1, "ints": {"LastLevel": 9, "KnodeTutorial": 1, "LockTutorial": 1},
              "floats": {"COIN": 300}, "strings": {}})";
    for (int id = 0; id < 11; ++id)
        std::ofstream(root / "assets" / "levels" / ("Level" + std::to_string(id + 1) + ".json"))
            << OneRopeLevel(id).dump();
    // Mode 2 with a budget of 20 is the timed challenge. Its id of 100 is reported as LevelID 101.
    std::ofstream(root / "assets" / "levels" / "Challenge1.json") << OneRopeLevel(100, 2, 20).dump();
    Boot();
    Do({{"cmd", "ads"}, {"fill", 1.0}});
    Advance(1.0);
    ASSERT_EQ(State()["state"], "TapToStartState");
    // The menu tap also picks the rod under the pointer, so the pointer is first moved to a spot
    // away from the rods.
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, {270, 150});
    Advance(0.05);
    Click("TapToStartButton");
    Advance(1.0);
    ASSERT_EQ(State()["levelName"], "Level10");
    Move(0, 1);
    ASSERT_TRUE(AdvanceUntil([&] { return !Ui("CoinButton").is_null(); }, 6));
    Click("CoinButton");
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeReachedState"; }, 4));
    ExpectFirstChallenge("challenge_reached", 1);
    // Read after the level's own reward is claimed, so the drop checked below is exactly the
    // price.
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
    // The button is on screen before it can be pressed, so wait until it is interactable instead
    // of clicking at once.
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
    // The total is 2 because the first attempt's report is still counted.
    ExpectFirstChallenge("challenge_level_started", 2);
    // The full limit again: after 15 s the clock still runs.
    Advance(15.0);
    // With the second advanced after closing the ad, about 16 of the 20 seconds are used. A clock
    // that had not been refilled would have reached the fail screen by now.
    EXPECT_EQ(State()["state"], "SelectState");

    // Win it: the reward is twice the cost, paid on the claim.
    Move(0, 1);
    // The move adds 0.7 + 1.2 seconds, which brings the attempt to about 17.9, still inside the
    // limit. Lengthening the waits above could turn this win into a loss.
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChallengeWinState"; }, 6));
    ExpectFirstChallenge("challenge_level_completed", 1);
    EXPECT_EQ(Ui("RewardText").value("text", ""), "500");
    // Taken on the win screen before the claim, so coins added early would make the difference
    // after it fall short of 500.
    const double before = State()["coins"];
    Click("ClaimButton");
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "TapToStartState"; }, 4));
    EXPECT_EQ(State()["coins"], before + 500);
    EXPECT_EQ(app->prefs().GetInt("ChallengePassed10", 0), 1);
    EXPECT_EQ(app->prefs().GetInt("ChallengeRewardTaken10", 0), 1);
    const int best = app->prefs().GetInt("ChallengeBestValue10", 0);
    // A missing key reads as 0 and fails here; the upper bound is the 20 second limit, which a
    // winning time must stay under.
    EXPECT_GT(best, 0);
    EXPECT_LT(best, 20);
}

}  // namespace
