// The daily calendar on a small scene: the preferences, the calendar screen as the game builds it,
// and a time service that answers what each step of a script says.
#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "analytics/Pangolin.h"
#include "analytics/RemoteConfig.h"
#include "economy/DailyRewardDates.h"
#include "economy/DailyRewardItem.h"
#include "economy/DailyRewardManager.h"
#include "economy/DailyRewardPanel.h"
#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/net/ServerTime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scene/DailyRewardScreen.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/OfflineAnalytics.h"

namespace {

using Dates = DailyRewardDates;

// "2027-03-01 10:00" (UTC) as the time service's date header.
std::string Header(const char* when) {
    std::tm tm{};
    int y, mo, d, h = 12, mi = 0;
    std::sscanf(when, "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi);
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi;
    std::time_t t = ::timegm(&tm);
    std::tm g{};
    gmtime_r(&t, &g);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &g);
    return buf;
}

class DailyRewardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pangolin::RemoteConfig::GetInstance().Clear();
        scenetest::AddRemoteConfig(
            {{"is_daily_reward_active", "true"}, {"is_daily_reward_menu_button", "true"}});
        PlayerPreferences::SetPreferenceStore(&store);
    }
    void TearDown() override {
        engine.reset();
        PlayerPreferences::SetPreferenceStore(nullptr);
        pangolin::RemoteConfig::GetInstance().Clear();
    }

    // A run of the app: a new scene on the same saved state, the calendar started with one answer.
    void Run(const char* answer) {
        engine.reset();
        engine = std::make_unique<tu::Engine>();
        tu::Scene& scene = engine->scene();
        tu::GameObject& root = scene.CreateObject("Game");
        root.SetActive(false);
        prefs = &scene.CreateObject("Preferences", &root).AddComponent<PlayerPreferences>();
        tu::GameObject& canvas = scene.CreateObject("Canvas", &root);
        tu::GameObject& templates = scene.CreateObject("Templates", &root);
        templates.SetActive(false);
        manager = &scene.CreateObject("DailyRewards", &root).AddComponent<DailyRewardManager>();
        manager->RewardDataSet = RewardCatalogue::Parse(
            R"({"RewardItems": [{"Id": 4, "Name": "Royal Braid", "StoreID": 20, "ItemImage": "emoji:1F451"},
                                {"Id": 7, "Name": "Gold Chain", "StoreID": 21, "ItemImage": "emoji:1F4FF"},
                                {"Id": 6, "Name": "Starlight", "StoreID": 22, "ItemImage": "emoji:1F31F"},
                                {"Id": 2, "Name": "Crystal", "StoreID": 130, "ItemImage": "emoji:1F48E"},
                                {"Id": 1, "Name": "Royal Stick", "StoreID": 131, "ItemImage": "emoji:1F451"}]})",
            "test");
        manager->FetchTime = [this](DailyRewardManager::TimeAnswer done) {
            tu::net::ServerTimeResult r;
            if (pending.empty() || pending.front() == "ERROR") {
                r.error = "time service answered 503";
            } else if (auto t = tu::net::ParseHttpDate(pending.front())) {
                r.unixSeconds = *t;
            } else {
                r.error = "unreadable date header";
            }
            if (!pending.empty()) pending.pop_front();
            done(r);
        };
        manager->UtcOffsetAt = [this](std::int64_t) { return zone; };
        manager->RealTime = [this] { return realTime; };
        BuildDailyReward(scene, canvas, templates, *manager);
        root.SetActive(true);
        pending.push_back(Answer(answer));
        manager->Initialize(
            *prefs,
            [this](int id, int value, glm::vec3) {
                paid.push_back({id, value});
            },
            [this](int storeID) { return !owned.count(storeID); }, [] { return 7; });
    }
    static std::string Answer(const char* answer) {
        const std::string a = answer;
        return a == "ERROR" || a == "BAD" ? (a == "BAD" ? "Mon, 32 Foo 2027 10:00:00 GMT" : a)
                                          : Header(answer);
    }
    // The menu button: a fresh date, as a player reopening the calendar.
    void Reopen(const char* answer) {
        pending.push_back(Answer(answer));
        manager->MenuButton_OnClick();
    }
    DailyRewardItem* Cell(int day) {
        auto& cells = manager->DailyRewardPanel->_dailyRewardItemArray;
        return day >= 1 && day <= int(cells.size()) ? cells[size_t(day - 1)].get() : nullptr;
    }
    // Presses the claim button of that day's cell, as a finger would (only when it is interactable).
    void Press(int day) {
        DailyRewardItem* cell = Cell(day);
        ASSERT_TRUE(cell) << "no cell for day " << day;
        if (cell->ClaimButton->interactable) cell->ClaimButton->onClick.Invoke();
    }
    // The one-based day claimable now, 0 for none.
    int Claimable() const { return manager->ClaimableDay() + 1; }
    size_t Reported(const std::string& type) const {
        size_t n = 0;
        for (const auto& r : pangolin::Pangolin::QueuedSince(0))
            n += nlohmann::json::parse(r.data, nullptr, false).value("type", "") == type;
        return n;
    }
    int Coins() const {
        int n = 0;
        for (auto [id, value] : paid) n += id == DailyRewardItemData::CoinStoreID ? value : 0;
        return n;
    }
    bool PanelShown() const { return manager->DailyRewardPanel->gameObject().activeSelf(); }

    scenetest::OfflineAnalytics analytics{"DailyRewardFixture"};
    tu::PreferenceStore store;
    std::unique_ptr<tu::Engine> engine;
    PlayerPreferences* prefs = nullptr;
    DailyRewardManager* manager = nullptr;
    std::deque<std::string> pending;
    std::vector<std::pair<int, int>> paid;
    std::set<int> owned;
    int zone = 0;
    double realTime = 0;
    tu::LogCapture log;
};

// One scripted visit: the date the service answers, the day the player presses (0: none), and what
// must hold before the press.
struct Visit {
    const char* date;  // "YYYY-MM-DD HH:MM" UTC, "ERROR" (no answer) or "BAD" (malformed date header)
    int press;
    int claimable;                               // 0: none
    std::vector<std::pair<int, int>> paidAfter;  // every payout so far (store id, value)
};

struct Script {
    const char* name;
    std::vector<Visit> visits;
    size_t resets;
    size_t timeErrors;
};

constexpr int kCoin = DailyRewardItemData::CoinStoreID;

TEST_F(DailyRewardFixture, ScriptedDatesClaimOncePerDayAndRestartAfterAGap) {
    const Script scripts[] = {
        {"first day", {{"2027-03-01 10:00", 1, 1, {{kCoin, 100}}}}, 0, 0},
        {"next day",
         {{"2027-03-01 10:00", 1, 1, {{kCoin, 100}}},
          {"2027-03-02 08:00", 2, 2, {{kCoin, 100}, {kCoin, 200}}}},
         0,
         0},
        {"same day twice, and pressing any day again pays nothing",
         {{"2027-03-01 10:00", 1, 1, {{kCoin, 100}}},
          {"2027-03-01 23:59", 1, 0, {{kCoin, 100}}},
          {"2027-03-01 23:59", 2, 0, {{kCoin, 100}}}},
         0,
         0},
        {"a gap of two days restarts at day 1",
         {{"2027-03-01 10:00", 1, 1, {{kCoin, 100}}},
          {"2027-03-03 10:00", 1, 1, {{kCoin, 100}, {kCoin, 100}}}},
         1,
         0},
        {"a date going backwards offers nothing and resets nothing",
         {{"2027-03-05 10:00", 1, 1, {{kCoin, 100}}},
          {"2027-02-28 10:00", 2, 0, {{kCoin, 100}}},
          {"2027-03-05 22:00", 2, 0, {{kCoin, 100}}},
          {"2027-03-06 01:00", 2, 2, {{kCoin, 100}, {kCoin, 200}}}},
         0,
         0},
        {"no answer builds nothing and keeps the run",
         {{"2027-03-01 10:00", 1, 1, {{kCoin, 100}}},
          {"ERROR", 2, 0, {{kCoin, 100}}},
          {"2027-03-02 10:00", 2, 2, {{kCoin, 100}, {kCoin, 200}}}},
         0,
         1},
        {"a malformed date header builds nothing and keeps the run",
         {{"2027-03-01 10:00", 1, 1, {{kCoin, 100}}},
          {"BAD", 2, 0, {{kCoin, 100}}},
          {"2027-03-02 10:00", 2, 2, {{kCoin, 100}, {kCoin, 200}}}},
         0,
         1},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        store.DeleteAll();
        paid.clear();
        const size_t resets = Reported("daily_reward_menu_reset");
        const size_t errors = Reported("daily_reward_time_url_error");
        for (const Visit& v : script.visits) {
            SCOPED_TRACE(v.date);
            Run(v.date);
            EXPECT_EQ(Claimable(), v.claimable);
            EXPECT_EQ(PanelShown(), v.claimable != 0)
                << "the calendar opens by itself exactly when a prize waits";
            if (manager->IsBuilt()) Press(v.press);
            EXPECT_EQ(paid, v.paidAfter);
        }
        EXPECT_EQ(Reported("daily_reward_menu_reset") - resets, script.resets);
        EXPECT_EQ(Reported("daily_reward_time_url_error") - errors, script.timeErrors);
    }
}

// Offline at start-up, the menu's button still opens the calendar (empty) and asks again; the answer
// fills it.
TEST_F(DailyRewardFixture, TheMenuButtonAfterAFailedRequestOpensTheCalendarAndAsksAgain) {
    Run("ERROR");
    EXPECT_FALSE(manager->IsBuilt());
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(manager->MenuButton->activeSelf());
    Reopen("ERROR");
    EXPECT_TRUE(PanelShown()) << "the button opens the calendar, empty";
    EXPECT_TRUE(manager->DailyRewardPanel->_dailyRewardItemArray.empty());
    EXPECT_EQ(Reported("daily_reward_time_url_error"), 2u);
    Reopen("2027-03-01 10:00");
    ASSERT_TRUE(manager->IsBuilt());
    EXPECT_EQ(manager->DailyRewardPanel->_dailyRewardItemArray.size(), 9u);
    EXPECT_EQ(Claimable(), 1);
    Press(1);
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(Reported("daily_reward_menu_open"), 2u);
}

// Nine days in a row finish the calendar for good; missing the last one restarts it.
TEST_F(DailyRewardFixture, TheFinishedCalendarStaysFinishedAndAMissedLastDayRestartsIt) {
    owned = {20, 21, 22, 130, 131};  // every skin owned: each gift day pays a coin amount
    const char* days[] = {"2027-03-01 09:00", "2027-03-02 09:00", "2027-03-03 09:00",
                          "2027-03-04 09:00", "2027-03-05 09:00", "2027-03-06 09:00",
                          "2027-03-07 09:00", "2027-03-08 09:00", "2027-03-09 09:00"};
    for (int d = 0; d < 8; ++d) {
        Run(days[d]);
        ASSERT_EQ(Claimable(), d + 1);
        Press(d + 1);
    }
    const size_t resets = Reported("daily_reward_menu_reset");
    Run("2027-03-10 09:00");  // the tenth day: day 9 was missed
    EXPECT_EQ(Claimable(), 1);
    EXPECT_EQ(Reported("daily_reward_menu_reset"), resets + 1);
    EXPECT_EQ(store.GetString(PreferenceKeys::DailyRewardClaimKey), "Wednesday, 10 March 2027");

    store.DeleteAll();
    paid.clear();
    for (int d = 0; d < 9; ++d) {
        Run(days[d]);
        Press(d + 1);
    }
    // 100, 200, then the owned gifts pay the next real amount (500, 500, 500, 500, 600, 600) or the
    // last one before them (600).
    EXPECT_EQ(Coins(), 100 + 200 + 500 + 500 + 500 + 500 + 600 + 600 + 600);
    EXPECT_TRUE(manager->isCompleted);
    EXPECT_FALSE(manager->MenuButton->activeSelf());
    Run("2027-09-01 09:00");
    EXPECT_EQ(Claimable(), 0);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(manager->MenuButton->activeSelf()) << "a finished calendar shows no menu button";
    EXPECT_EQ(Reported("daily_reward_menu_reset"), resets + 1) << "a finished run is never reset";
}

TEST_F(DailyRewardFixture, GiftDaysGrantSkinsUntilOwnedAndBadEntriesPayANeighbouringAmount) {
    Run("2027-03-01 10:00");
    std::vector<DailyRewardItemData> days = manager->_dailyRewardItemDataList;
    ASSERT_EQ(days.size(), 9u);
    EXPECT_FALSE(days[2].IsCurrency);
    EXPECT_EQ(days[2].StoreID, 20);
    EXPECT_EQ(days[2].GiftSprite, "emoji:1F451");
    EXPECT_EQ(Cell(3)->RewardValueText->gameObject().activeSelf(), false) << "a skin shows no amount";

    owned = {20};
    Run("2027-03-01 11:00");
    days = manager->_dailyRewardItemDataList;
    EXPECT_TRUE(days[2].IsCurrency);
    EXPECT_EQ(days[2].Value, 500) << "an owned gift pays the next later amount";

    scenetest::AddRemoteConfig({{"daily_reward_progression", "50,-40,gift99,lots,0,gift7,300"}});
    owned = {21};
    Run("2027-03-01 12:00");
    days = manager->_dailyRewardItemDataList;
    ASSERT_EQ(days.size(), 7u);
    // -40 and "lots" are refused as amounts; gift99 names no prize; each pays its neighbour's
    // amount: the next later one that is real unless a 0 comes first, else the nearest earlier one.
    const int expected[] = {50, 50, 50, 50, 0, 300, 300};
    for (size_t i = 0; i < days.size(); ++i) {
        EXPECT_TRUE(days[i].IsCurrency) << i;
        EXPECT_EQ(days[i].Value, expected[i]) << "day " << i + 1;
    }
    for (int v : expected) EXPECT_GE(v, 0) << "no day takes coins away";
}

// Repeated presses of the cell and of the back button pay the day once.
TEST_F(DailyRewardFixture, RepeatedPressesPayOnceAndThePanelClosesAfterTheClaim) {
    Run("2027-03-01 10:00");
    ASSERT_TRUE(PanelShown());
    DailyRewardItem* cell = Cell(1);
    cell->ClaimButton->onClick.Invoke();
    cell->ClaimButton->onClick.Invoke();  // the same frame, before the button greys
    cell->ClaimButton_OnClick();
    manager->DailyRewardPanel->OnBackButtonClicked();  // nothing left to claim: it only closes
    EXPECT_FALSE(manager->ClaimDay(1, {}));
    EXPECT_EQ(paid, (std::vector<std::pair<int, int>>{{kCoin, 100}}));
    EXPECT_EQ(Reported("daily_reward_menu_claim"), 1u);
    EXPECT_EQ(cell->State, DailyRewardContentState::Claimed);
    EXPECT_EQ(Cell(2)->State, DailyRewardContentState::Time);

    // The back button claims the waiting day rather than losing it, then the panel goes 1.5 s later.
    Run("2027-03-02 10:00");
    ASSERT_TRUE(PanelShown());
    manager->DailyRewardPanel->OnBackButtonClicked();
    Cell(2)->ClaimButton_OnClick();
    EXPECT_EQ(Coins(), 300);
    EXPECT_TRUE(PanelShown());
    engine->Advance(1.6);
    EXPECT_FALSE(PanelShown());
}

// The device's zone moved by a day cannot open the next day early nor reopen one: the run counts in
// the zone it started in.
TEST_F(DailyRewardFixture, ADeviceZoneMovedByADayNeitherOpensNorReopensADay) {
    zone = -10 * 3600;
    Run("2027-03-01 20:00");  // 10:00 on 1 March on the device
    Press(1);
    zone = 14 * 3600;  // now 10:00 on 2 March on the device, the same instant
    Run("2027-03-01 20:05");
    EXPECT_EQ(Claimable(), 0);
    Press(1);
    Press(2);
    zone = -12 * 3600;
    Run("2027-03-01 20:10");
    EXPECT_EQ(Claimable(), 0);
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(store.GetString(PreferenceKeys::DailyRewardClaimKey), "Monday, 1 March 2027");
    Run("2027-03-02 10:00");  // midnight in the run's zone has passed
    EXPECT_EQ(Claimable(), 2);
}

// The countdown cell reads the time to the next midnight rounded up to the minute, and runs on.
TEST_F(DailyRewardFixture, TheCountdownIsRightOnAMinuteBoundaryAndRunsOn) {
    Run("2027-03-01 05:00");
    Press(1);
    tu::Text* text = Cell(2)->TimeText.get();
    EXPECT_EQ(text->text, "19h 00m");
    realTime = 59;
    manager->DailyRewardPanel->gameObject().SetActive(true);
    engine->Advance(0.05);
    EXPECT_EQ(text->text, "19h 00m");
    realTime = 61;
    engine->Advance(0.05);
    EXPECT_EQ(text->text, "18h 59m");
    // Run out while the calendar shows, the countdown asks for a fresh date, and day 2 opens.
    pending.push_back(Header("2027-03-02 00:00"));
    realTime = 19 * 3600 + 1;
    engine->Advance(0.05);
    EXPECT_EQ(Claimable(), 2);
    EXPECT_EQ(Cell(2)->State, DailyRewardContentState::Claimable);

    struct Case {
        std::int64_t seconds;
        const char* shown;
    } cases[] = {{0, "00h 00m"},
                 {-5, "00h 00m"},
                 {1, "00h 01m"},
                 {60, "00h 01m"},
                 {61, "00h 02m"},
                 {3600, "01h 00m"},
                 {19 * 3600, "19h 00m"},
                 {19 * 3600 - 1, "19h 00m"},
                 {19 * 3600 + 1, "19h 01m"},
                 {100 * 3600, "100h 00m"}};
    for (const Case& c : cases) EXPECT_EQ(Dates::Countdown(c.seconds), c.shown) << c.seconds;
}

TEST(DailyRewardDates, LongDatesReadBackToTheSameDay) {
    for (std::int64_t day : {0LL, 1LL, 59LL, 365LL * 30 + 7, 20513LL, 2932896LL}) {
        const auto date = DailyRewardDates::FromDayNumber(day);
        EXPECT_EQ(DailyRewardDates::DayNumber(date), day);
        const auto back = DailyRewardDates::ParseLongDate(DailyRewardDates::LongDateText(date));
        ASSERT_TRUE(back) << DailyRewardDates::LongDateText(date);
        EXPECT_EQ(*back, date);
    }
    EXPECT_EQ(DailyRewardDates::LongDateText({2026, 12, 23}), "Wednesday, 23 December 2026");
    for (const char* bad :
         {"", "Monday, 30 February 2027", "Monday, 1 Mars 2027", "1 March", "Monday, x March 2027"})
        EXPECT_FALSE(DailyRewardDates::ParseLongDate(bad)) << bad;
    // Local days of instants before 1970 and in zones east and west.
    EXPECT_EQ(DailyRewardDates::ToLocal(-1, 0).day, -1);
    EXPECT_EQ(DailyRewardDates::ToLocal(86400 - 3600, 3600).day, 1);
    EXPECT_EQ(DailyRewardDates::ToLocal(3600, -7200).secondOfDay, 86400 - 3600);
}

// A stored first day that is not a date starts a new run rather than locking the calendar.
TEST_F(DailyRewardFixture, AnUnreadableStoredFirstDayStartsANewRun) {
    store.SetString(PreferenceKeys::DailyRewardClaimKey, "the day after tomorrow");
    store.SetInt(PreferenceKeys::ClaimDay(0), 1);
    Run("2027-03-01 10:00");
    EXPECT_EQ(Claimable(), 1);
    EXPECT_EQ(store.GetString(PreferenceKeys::DailyRewardClaimKey), "Monday, 1 March 2027");
    EXPECT_TRUE(log.Contains("is not a date"));
}

}  // namespace
