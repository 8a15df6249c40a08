// The daily calendar through the whole game, headless, against the development server with the
// dates the test sets: day 1 claimed, a second claim the same day refused, day 2 claimed the next
// date, the streak restarted after a gap, and nothing offered when the date cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "analytics/RemoteConfig.h"
#include "app/Automation.h"
#include "app/GameApp.h"
#include "economy/DailyRewardManager.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "tools/devserver/DevServer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One rod pair with a rope between them: a level passed in one move.
json TwoRodLevel(int id) {
    json particles;
    for (const char* k :
         {"Positions", "RestPositions", "Orientations", "RestOrientations", "Velocities", "AngularVelocities",
          "InvMasses", "InvRotationalMasses", "Phases", "PrincipalRadii", "Colors"})
        particles[k] = json::array();
    json rods = json::array();
    json handles = json::array();
    for (int r = 0; r < 2; ++r) {
        const float x = 0.7f * (float(r) - 0.5f);
        json paths = json::array();
        for (int s = 0; s < 4; ++s) paths.push_back({{"IsFull", s == 0}, {"RopeIndex", s == 0 ? 0 : -1}});
        handles.push_back({x, 0.073f, 0.0f});
        rods.push_back(
            {{"RodPosition", {x, 0.033f, 0.0f}}, {"IsLocked", false}, {"RodName", r}, {"Paths", paths}});
    }
    json ropes = json::array({{{"RopeIndex", 0},
                               {"RopeHandlePositions", handles},
                               {"RopeHandleRotations", json::array({{0, 0, 0, 1}, {0, 0, 0, 1}})},
                               {"RopeSolverData", particles}}});
    return {{"GameModeInfo", {{"Mode", 0}, {"MaxValue", 0}, {"LevelID_Index", id}}},
            {"RopeID", -1},
            {"EnvironmentID", -1},
            {"Rods", rods},
            {"Ropes", ropes}};
}

class DailyRewardScenario : public ::testing::Test {
protected:
    void SetUp() override {
        // The device's zone is part of what a test sets: UTC unless it says otherwise.
        SetDeviceZone("UTC0");
        root = fs::temp_directory_path() / ("twistup-daily-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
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
        automation.reset();
        app.reset();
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
        automation.reset();
        app.reset();
        pangolin::RemoteConfig::GetInstance().Clear();
        server->SetTime(tu::devserver::ParseServedDate(date), fault);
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
        // The open request and the time request go to a real server: their answers take real time.
        const size_t errors = Count("daily_reward_time_url_error");
        for (int i = 0; i < 300 && State()["state"] != "TapToStartState"; ++i) Wait();
        ASSERT_EQ(State()["state"], "TapToStartState");
        auto answered = [&] {
            return (app->game().dailyRewards && app->game().dailyRewards->IsBuilt()) ||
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
    json Do(const json& command, bool expectOk = true) {
        json answer = json::parse(automation->HandleLine(command.dump()));
        if (expectOk) EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
        return answer;
    }
    json State() { return Do({{"cmd", "state"}}); }
    json Ui(const std::string& suffix) {
        const json state = State();  // kept: the loop runs over a part of it
        for (const json& e : state["ui"]) {
            const std::string path = e["path"];
            if (path.size() >= suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                return e;
        }
        return nullptr;
    }
    bool Shown(const std::string& suffix) { return !Ui(suffix).is_null(); }
    bool Claimable(int day) {
        json e = Ui("Day" + std::to_string(day) + "/ClaimButton");
        return !e.is_null() && e.value("interactable", false);
    }
    // Presses a day's cell as the automation's click does; false when it would not take the press.
    bool Claim(int day) {
        json e = Ui("Day" + std::to_string(day) + "/ClaimButton");
        if (e.is_null()) return false;
        return Do({{"cmd", "click"}, {"name", e["path"]}}, false).value("ok", false);
    }
    double Coins() { return State()["coins"].get<double>(); }
    size_t Count(const std::string& type) {
        size_t n = 0;
        const json answer = Do({{"cmd", "events"}, {"since", 0}});
        for (const json& e : answer["events"]) n += e["data"].value("type", "") == type;
        return n;
    }

    fs::path root;
    std::unique_ptr<tu::devserver::DevServer> server;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<tu::Automation> automation;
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
    EXPECT_EQ(app->prefs().GetInt("0ClaimDayKey", -1), 1);
    EXPECT_EQ(app->prefs().GetString("DailyRewardClaimKey").find("1 March 2027") != std::string::npos, true)
        << app->prefs().GetString("DailyRewardClaimKey");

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
    EXPECT_EQ(app->prefs().GetInt("1ClaimDayKey", -1), -1);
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
    const std::string firstDay = app->prefs().GetString("DailyRewardClaimKey");
    for (auto fault : {tu::devserver::TimeFault::NoDate, tu::devserver::TimeFault::Malformed,
                       tu::devserver::TimeFault::Error}) {
        Start("2027-03-02", fault);
        EXPECT_EQ(Count("daily_reward_time_url_error"), 1u);
        EXPECT_FALSE(Shown("Day1/ClaimButton")) << "no cells without a date";
        EXPECT_EQ(app->prefs().GetString("DailyRewardClaimKey"), firstDay);
        EXPECT_EQ(app->prefs().GetInt("0ClaimDayKey", -1), 1);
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
