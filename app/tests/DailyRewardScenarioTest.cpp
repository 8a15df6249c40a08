// The daily calendar through the whole game, headless, against the development server with the
// dates the test sets: day 1 claimed, a second claim the same day refused, day 2 claimed the next
// date, the streak restarted after a gap, and nothing offered when the date cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "analytics/RemoteConfig.h"
#include "app/testing/AppDriver.h"
#include "economy/DailyRewardManager.h"
#include "platform/prefs/PreferenceStore.h"
#include "scene/testing/TestLevels.h"
#include "tools/devserver/DevServer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One rod pair with a rope between them: a level passed in one move.
json TwoRodLevel(int id) {
    return scenetest::SnapshotLevelJson(id, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}});
}

class DailyRewardScenario : public ::testing::Test, protected apptest::AppDriver {
protected:
    void SetUp() override {
        // The device's zone is part of what a test sets: UTC unless it says otherwise.
        SetDeviceZone("UTC0");
        root = apptest::ScenarioRoot("twistup-daily");
        fs::create_directories(root / "assets" / "levels");
        fs::create_directories(root / "config");
        fs::create_directories(root / "profile");
        for (const char* shared : {"catalogue", "rewards", "locale"})
            fs::create_directory_symlink(fs::path(TWISTUP_ASSETS_DIR) / shared, root / "assets" / shared);
        for (int i = 0; i < 3; ++i)
            std::ofstream(root / "assets" / "levels" / ("Level" + std::to_string(i + 1) + ".json"))
                << TwoRodLevel(i).dump();
        // The calendar is a remote switch; the server's answer turns it on.
        std::ofstream(root / "server.json")
            << R"({"tag": "DEV", "data": {"keys": ["is_daily_reward_active", "is_daily_reward_menu_button"],
                   "values": ["true", "true"]}})";
        // The first level has been passed: the calendar starts with the level the menu builds.
        std::ofstream(root / "profile" / "preferences.json")
            << R"({"format": 1, "ints": {"LastLevel": 1}, "floats": {}, "strings": {}})";
        tu::devserver::DevServerOptions so;
        so.port = 0;
        so.configFile = root / "server.json";
        so.reportsFile = root / "reports.jsonl";
        so.gameId = "dev-game";
        so.gameSecret = "dev-secret";
        server = std::make_unique<tu::devserver::DevServer>(so);
        ASSERT_TRUE(server->Start());
        std::ofstream(root / "config" / "settings.json") << json{
            {"analytics_host", server->Url()},
            {"game_id", "dev-game"},
            {"game_secret", "dev-secret"}}.dump();
        fs::permissions(root / "config" / "settings.json", fs::perms::owner_read | fs::perms::owner_write);
    }
    void TearDown() override {
        Shutdown();
        server.reset();
        fs::remove_all(root);
        ::unsetenv("TZ");
        ::tzset();
    }
    // A POSIX zone ("AAA10" is ten hours behind UTC, "BBB-14" fourteen ahead), as if the player moved
    // the device's clock to it.
    static void SetDeviceZone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }

    // A run of the game on the date the time service answers from now on.
    void Start(const char* date, tu::devserver::TimeFault fault = tu::devserver::TimeFault::None,
               bool calendarOn = true) {
        Shutdown();
        pangolin::RemoteConfig::GetInstance().Clear();
        server->SetTime(tu::devserver::ParseServedDate(date), fault);
        AppDriver::Boot(apptest::ScenarioOptions(root));
        // The open request and the time request go to a real server: their answers take real time.
        const size_t errors = Count("daily_reward_time_url_error");
        for (int i = 0; i < 300 && State()["state"] != "TapToStartState"; ++i) Wait();
        ASSERT_EQ(State()["state"], "TapToStartState");
        auto answered = [&] {
            return (app().game().dailyRewards && app().game().dailyRewards->IsBuilt()) ||
                   Count("daily_reward_time_url_error") > errors;
        };
        if (!calendarOn) return;
        for (int i = 0; i < 300 && !answered(); ++i) Wait();
        ASSERT_TRUE(answered()) << "the time service answers";
        Do({{"cmd", "advance"}, {"seconds", 0.6}});  // the card pops in
    }
    void Wait() {
        Do({{"cmd", "advance"}, {"seconds", 0.05}});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool Shown(const std::string& suffix) { return !Ui(suffix).is_null(); }
    bool Claimable(int day) { return Interactable("Day" + std::to_string(day) + "/ClaimButton"); }
    // Presses a day's cell as the automation's click does; false when it would not take the press.
    bool Claim(int day) {
        json e = Ui("Day" + std::to_string(day) + "/ClaimButton");
        if (e.is_null()) return false;
        return Do({{"cmd", "click"}, {"name", e["path"]}}, false).value("ok", false);
    }
    double Coins() { return State()["coins"].get<double>(); }

    fs::path root;
    std::unique_ptr<tu::devserver::DevServer> server;
};

TEST_F(DailyRewardScenario, DayOneThenRefusedTheSameDayThenDayTwoThenARestartAfterAGap) {
    Start("2027-03-01");
    ASSERT_TRUE(Claimable(1)) << "the calendar opens by itself with day 1 waiting";
    EXPECT_FALSE(Claimable(2));
    ASSERT_TRUE(Claim(1));
    EXPECT_FALSE(Claim(1)) << "the claimed cell takes no second press";
    Do({{"cmd", "advance"}, {"seconds", 2.0}});
    EXPECT_FALSE(Shown("DailyRewardPanel/Card/Title")) << "the calendar closes after the claim";
    EXPECT_EQ(Coins(), 100.0);
    EXPECT_EQ(app().prefs().GetInt("0ClaimDayKey", -1), 1);
    EXPECT_EQ(app().prefs().GetString("DailyRewardClaimKey").find("1 March 2027") != std::string::npos, true)
        << app().prefs().GetString("DailyRewardClaimKey");

    // Later the same day, a new run of the game: nothing to claim, and the menu's button opens the
    // calendar without a prize.
    Start("2027-03-01T23:30:00");
    EXPECT_EQ(Count("daily_reward_menu_auto_open"), 0u);
    ASSERT_TRUE(Shown("DailyRewardButton"));
    Do({{"cmd", "click"}, {"name", "DailyRewardButton"}});
    for (int i = 0; i < 50 && !Shown("Day2/TimeContent/TimeChip/TimeText"); ++i) Wait();
    EXPECT_FALSE(Claim(1));
    EXPECT_FALSE(Claim(2));
    json left = Ui("Day2/TimeContent/TimeChip/TimeText");
    ASSERT_FALSE(left.is_null());
    EXPECT_EQ(left["text"], "00h 30m") << "day 2 counts down to midnight";
    EXPECT_EQ(Coins(), 100.0);

    Start("2027-03-02");
    ASSERT_TRUE(Claimable(2));
    EXPECT_TRUE(Claim(2));
    Do({{"cmd", "advance"}, {"seconds", 2.0}});
    EXPECT_EQ(Coins(), 300.0);

    // Two days missed: the calendar starts again at day 1, its earlier claims gone.
    Start("2027-03-05");
    EXPECT_EQ(Count("daily_reward_menu_reset"), 1u);
    ASSERT_TRUE(Claimable(1));
    EXPECT_FALSE(Claimable(2));
    EXPECT_EQ(app().prefs().GetInt("1ClaimDayKey", -1), -1);
    EXPECT_TRUE(Claim(1));
    Do({{"cmd", "advance"}, {"seconds", 2.0}});
    EXPECT_EQ(Coins(), 400.0);
    EXPECT_EQ(server->Counts().rejected, 0u);
}

// Without a readable date the calendar offers nothing and keeps what is stored.
TEST_F(DailyRewardScenario, NoDateOrABrokenOneOffersNothingAndKeepsTheRun) {
    Start("2027-03-01");
    ASSERT_TRUE(Claim(1));
    Do({{"cmd", "advance"}, {"seconds", 2.0}});
    const std::string firstDay = app().prefs().GetString("DailyRewardClaimKey");
    for (auto fault : {tu::devserver::TimeFault::NoDate, tu::devserver::TimeFault::Malformed,
                       tu::devserver::TimeFault::Error}) {
        Start("2027-03-02", fault);
        EXPECT_EQ(Count("daily_reward_time_url_error"), 1u);
        EXPECT_FALSE(Shown("Day1/ClaimButton")) << "no cells without a date";
        EXPECT_EQ(app().prefs().GetString("DailyRewardClaimKey"), firstDay);
        EXPECT_EQ(app().prefs().GetInt("0ClaimDayKey", -1), 1);
    }
    // The date comes back: day 2, not a new run.
    Start("2027-03-02");
    EXPECT_TRUE(Claimable(2));
    EXPECT_EQ(Count("daily_reward_menu_reset"), 0u);
}

// Switched off, the calendar asks for no date, shows no button and takes its store page away; the
// regular pages all stay.
TEST_F(DailyRewardScenario, SwitchedOffItAsksNothingAndHidesOnlyItsStorePage) {
    std::ofstream(root / "server.json") << R"({"tag": "DEV", "data": {"keys": [], "values": []}})";
    Start("2027-03-01", tu::devserver::TimeFault::None, false);
    for (int i = 0; i < 20; ++i) Wait();
    EXPECT_EQ(server->Counts().timeRequests, 0u);
    EXPECT_FALSE(Shown("DailyRewardButton"));
    Do({{"cmd", "click"}, {"name", "StoreButtonTapToStart"}});
    Do({{"cmd", "advance"}, {"seconds", 1.0}});
    for (const char* tab : {"Tab0", "Tab1", "Tab2"}) EXPECT_TRUE(Shown(tab)) << tab;
    EXPECT_FALSE(Shown("Tab3")) << "the calendar's own page";
}

// The device's clock moved a day ahead (its zone from UTC-10 to UTC+14, the same instant on the time
// service): the run keeps counting days where it started, so nothing falls due early or twice.
TEST_F(DailyRewardScenario, ADeviceClockMovedADayAheadNeverAllowsASecondClaim) {
    SetDeviceZone("AAA10");
    Start("2027-03-01T20:00:00");  // 10:00 on 1 March on the device
    ASSERT_TRUE(Claim(1));
    Do({{"cmd", "advance"}, {"seconds", 2.0}});
    EXPECT_EQ(Coins(), 100.0);

    SetDeviceZone("BBB-14");       // 10:00 on 2 March on the device
    Start("2027-03-01T20:05:00");  // five minutes later for the time service
    EXPECT_EQ(Count("daily_reward_menu_auto_open"), 0u) << "no prize waits";
    EXPECT_FALSE(Claim(1));
    EXPECT_FALSE(Claim(2));
    EXPECT_EQ(Coins(), 100.0);
    EXPECT_EQ(Count("daily_reward_menu_reset"), 0u);

    // Midnight where the run started: day 2, whatever the device says.
    Start("2027-03-02T10:00:00");
    EXPECT_TRUE(Claimable(2));
    EXPECT_FALSE(Claimable(3));
}

}  // namespace
