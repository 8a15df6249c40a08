// Ads through the whole game, headless, driven through the automation interface: the tripled claim,
// the second chance's three moves, skipping a level, no fill, and ad revenue reaching the analytics
// service signed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/testing/AppDriver.h"
#include "platform/input/Pointer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "replay/ReplayPlayer.h"
#include "scene/testing/TestLevels.h"
#include "services/AdManager.h"
#include "services/BannerCanvas.h"
#include "tools/devserver/DevServer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A snapshot level of rods in a row, `ends[r]` the rope index in each slot of rod r, bottom first.
json RowLevel(int id, int mode, int budget, const std::vector<std::vector<int>>& ends, int lockedRod = -1) {
    // A slot list such as {{0, 1}, {1, 0}} puts rope 1's end above rope 0's on rod 0 and the
    // reverse on rod 1; an empty list is an empty rod. Passing 0 as lockedRod makes the first rod
    // start locked, which the purposes test relies on.
    return scenetest::SnapshotLevelJson(id, mode, budget, scenetest::RowRods(ends, lockedRod));
}

// The driver is a base class, so test bodies call Do, Advance or State as their own methods. The
// fixture does not start the game by itself: a test first writes its levels and preferences and
// then calls Boot.
class AdScenario : public ::testing::Test, protected apptest::AppDriver {
protected:
    void SetUp() override {
        // The folders must exist before a test writes into them, because std::ofstream creates
        // files but not directories and fails silently when the parent is missing.
        root = apptest::ScenarioRoot("twistup-ads");
        fs::create_directories(root / "assets" / "levels" / "move_ab");
        fs::create_directories(root / "config");
        fs::create_directories(root / "profile");
    }
    void TearDown() override {
        // The game is closed before its folder goes, so that whatever it saves on the way out is
        // not written after the removal.
        Shutdown();
        fs::remove_all(root);
    }
    // File names count from 1 while the ids in the levels and the saved LastLevel count from 0, so
    // Level2 carries id 1. With moveVariant the same content also goes into move_ab, and the level
    // plays the same whichever of the two folders it is read from.
    void Level(const std::string& name, const json& level, bool moveVariant = false) {
        std::ofstream(root / "assets" / "levels" / (name + ".json")) << level.dump();
        if (moveVariant)
            std::ofstream(root / "assets" / "levels" / "move_ab" / (name + ".json")) << level.dump();
    }
    // Both arguments are pasted unescaped between the brackets of JSON arrays, so a caller
    // supplies the quotes itself: "\"move_levels\"" becomes "keys": ["move_levels"]. With no keys,
    // neither the file nor the option for a remote configuration is set.
    void Boot(const std::string& remoteKeys = "", const std::string& remoteValues = "") {
        GameAppOptions o;
        o.profileDir = root / "profile";
        o.assetsDir = root / "assets";
        o.configDir = root / "config";
        o.keepReadOut = true;
        if (!remoteKeys.empty()) {
            std::ofstream(root / "remote.json") << R"({"tag": "t", "data": {"keys": [)" + remoteKeys +
                                                       R"(], "values": [)" + remoteValues + "]}}";
            o.remoteConfigPath = root / "remote.json";
        }
        // The two-string Boot above hides the inherited one, so the base call has to be qualified
        // to compile.
        AppDriver::Boot(o);
    }
    // A move-limited level as the second one (the first teaches and guides the finger), with the
    // move-level switch on so that a lost attempt can be continued; `fill` for the ad network.
    void StartAtTheSecondLevel(const json& level, double fill = 1.0) {
        // LastLevel 1 is a zero-based index and opens Level2. The stream is a temporary, so the
        // file is flushed and closed at the end of this statement, before Boot starts the game
        // that reads it.
        std::ofstream(root / "profile" / "preferences.json")
            << R"({"format": 1, "ints": {"LastLevel": 1}, "floats": {}, "strings": {}})";
        Level("Level1", RowLevel(0, 0, 0, {{0}, {0}}), true);
        Level("Level2", level, true);
        Boot("\"move_levels\"", "\"true\"");
        // The fill is set before this helper lets game time run, so the loads that follow in the
        // test meet the chosen network.
        Do({{"cmd", "ads"}, {"fill", fill}});
        Advance(1.0);
        // The click is made only when the menu is really up, because a command that fails counts
        // as a test failure.
        if (State()["state"] == "TapToStartState") Click("TapToStartButton");
        Advance(1.0);
        // A fatal assertion returns from this helper alone and not from the test that called it,
        // so a wrong level name here is followed by further failures in the test body.
        ASSERT_EQ(State()["levelName"], "Level2");
    }
    // Watches a rewarded video to its end and closes it.
    void WatchToTheEnd() {
        // The caller must already have pressed the video's button and let a moment pass, so that
        // the ad is on screen when this runs.
        ASSERT_EQ(State()["ads"]["showing"], "rewarded");
        EXPECT_TRUE(Ui("AdCloseButton").is_null()) << "no way out but the skip while it plays";
        EXPECT_TRUE(Interactable("AdSkipButton"));
        // By 15.2 s the video has ended: the skip button has gone and the close button has taken
        // its place. Closing it is what returns control to the game, hence the short wait before
        // the last check.
        Advance(15.2);
        EXPECT_TRUE(Ui("AdSkipButton").is_null());
        Click("AdCloseButton");
        Advance(0.2);
        EXPECT_TRUE(State()["ads"]["showing"].is_null());
    }

    fs::path root;
};

TEST_F(AdScenario, TheTripledClaimPaysFifteenCoinsForAWatchedVideo) {
    Level("Level1", RowLevel(0, 0, 0, {{0}, {0}}));
    Level("Level2", RowLevel(1, 0, 0, {{0}, {0}}));
    Boot();
    Advance(1.0);
    // Level1 has one rope with an end on each rod, so bringing the first end over to rod 1 unites
    // them and wins the level in a single move.
    Move(0, 1);
    ASSERT_EQ(State()["state"], "GameOverState");
    ASSERT_TRUE(AdvanceUntil([&] { return Interactable("AdsCoinButton"); }, 10))
        << "a video loads within seconds";
    Click("AdsCoinButton");
    Advance(0.2);
    WatchToTheEnd();
    // The claim needs a few seconds before the coins are settled and the next level is current.
    Advance(3.0);
    json s = State();
    EXPECT_EQ(s["coins"], 15.0);
    // The default of -1 tells a balance that was not saved at all from a saved 0. The sum is three
    // times the plain claim of 5 coins that the next test collects.
    EXPECT_EQ(app().prefs().GetFloat("COIN", -1.0f), 15.0f);
    EXPECT_EQ(s["currentLevel"], 1);
    EXPECT_EQ(Count("rw_ad_completed"), 1u);
    EXPECT_EQ(Count("rw_ad_impression"), 1u);
}

TEST_F(AdScenario, ASkippedVideoPaysNothingAndOffersThePlainClaimAgain) {
    Level("Level1", RowLevel(0, 0, 0, {{0}, {0}}));
    Level("Level2", RowLevel(1, 0, 0, {{0}, {0}}));
    Boot();
    Advance(1.0);
    Move(0, 1);
    ASSERT_TRUE(AdvanceUntil([&] { return Interactable("AdsCoinButton"); }, 10));
    Click("AdsCoinButton");
    // Three seconds are well short of the video's length, so the skip button is still the one on
    // screen.
    Advance(3.0);
    Click("AdSkipButton");
    Advance(0.5);
    EXPECT_EQ(Count("rw_ad_skipped"), 1u);
    EXPECT_EQ(State()["coins"], 0.0);
    // The skip leaves the game-over screen open with its plain claim usable: the balance stays at
    // 0 until that button is pressed and then becomes 5.
    ASSERT_TRUE(Interactable("CoinButton"));
    Click("CoinButton");
    Advance(3.0);
    EXPECT_EQ(State()["coins"], 5.0);
}

TEST_F(AdScenario, ContinueAfterALostMoveLevelGivesThreeMovesThatWinIt) {
    // One rope with ends on rods 0 and 2 and a budget of one move: the first move goes astray.
    StartAtTheSecondLevel(RowLevel(1, 1, 1, {{0}, {}, {0}}));
    // The only move of the budget puts rope 0's end on the empty rod 1 while its other end waits
    // on rod 2, so the attempt is lost with the rope still apart.
    Move(0, 1);
    Advance(1.0);
    ASSERT_EQ(State()["state"], "SecondChancePanel");
    ASSERT_TRUE(AdvanceUntil([&] { return Interactable("ContinueButton"); }, 10));
    Click("ContinueButton");
    Advance(0.2);
    WatchToTheEnd();
    json s = State();
    EXPECT_EQ(s["state"], "SelectState");
    // The count of moves made starts again at 0 while the text shows the three granted ones. The
    // rods are kept as they were, which is why the winning move below starts from rod 1, where the
    // stray end landed.
    EXPECT_EQ(s["handleMove"], 0);
    ASSERT_FALSE(Ui("MoveCountText").is_null());
    EXPECT_EQ(Ui("MoveCountText")["text"], "3");
    Move(1, 2);
    Advance(1.0);
    EXPECT_EQ(State()["state"], "GameOverState") << "the rope's ends meet on rod 2";
}

TEST_F(AdScenario, TapsOverTheFailCardsDoNotLiftAnEndAfterRetry) {
    // A fill of 0 keeps videos out of the way, so the path goes through the refusal button to the
    // fail screen.
    StartAtTheSecondLevel(RowLevel(1, 1, 1, {{0}, {}, {0}}), 0.0);
    Move(0, 1);
    Advance(1.0);
    ASSERT_EQ(State()["state"], "SecondChancePanel");
    Do({{"cmd", "tap_rod"}, {"rod", 2}});  // the rod lies behind the card
    Advance(2.5);
    Click("NoThanksButton");
    Advance(0.2);
    ASSERT_EQ(State()["state"], "RemoteFailState");
    // The second tap is aimed at rod 0 behind the fail screen. After the retry that rod holds an
    // end again, so a tap kept until then would lift it.
    Do({{"cmd", "tap_rod"}, {"rod", 0}});
    Advance(0.2);
    Click("RetryButton");
    Advance(1.5);
    json s = State();
    // A lifted end would show as a state other than SelectState. The zeros below are rope indices,
    // not counts: rope 0 is back in the bottom slot of rods 0 and 2, where the level places it.
    EXPECT_EQ(s["state"], "SelectState") << "no end is lifted by a tap made before the retry";
    EXPECT_EQ(s["rods"][0]["slots"][0], 0);
    EXPECT_EQ(s["rods"][2]["slots"][0], 0);
}

TEST_F(AdScenario, TheSkipIsNeverOfferedOnTheFirstAndTheSeventhLevel) {
    // Saved levels are zero-based, so 0 is the first level and 6 the seventh.
    for (int saved : {0, 6}) {
        SCOPED_TRACE(saved);
        // The game of the previous round has to quit before the profile is replaced, or its
        // closing save could land in the new one.
        Shutdown();
        fs::remove_all(root / "profile");
        fs::create_directories(root / "profile");
        std::ofstream(root / "profile" / "preferences.json") << R"({"format": 1, "ints": {"LastLevel": )" +
                                                                    std::to_string(saved) +
                                                                    R"(}, "floats": {}, "strings": {}})";
        for (int i = 1; i <= 8; ++i)
            Level("Level" + std::to_string(i), RowLevel(i - 1, 0, 0, {{0, 1}, {1, 0}}));
        Boot();
        Advance(1.0);
        if (State()["state"] == "TapToStartState") Click("TapToStartButton");
        Advance(1.0);
        ASSERT_EQ(State()["currentLevel"], saved);
        // Thirty seconds is beyond the 20 s after which the skip is offered on other levels. The
        // ready video checked next rules out a missing ad as the reason for the absent button.
        Advance(30.0);
        EXPECT_TRUE(State()["ads"]["rewardedReady"].get<bool>());
        EXPECT_TRUE(Ui("SkipButton").is_null());
        EXPECT_FALSE(State()["ads"]["skipOpened"].get<bool>());
    }
}

TEST_F(AdScenario, SkipLevelPassesTheLevelWithoutPanelOrCoins) {
    std::ofstream(root / "profile" / "preferences.json")
        << R"({"format": 1, "ints": {"LastLevel": 1}, "floats": {}, "strings": {}})";
    for (int i = 1; i <= 3; ++i) Level("Level" + std::to_string(i), RowLevel(i - 1, 0, 0, {{0, 1}, {1, 0}}));
    Boot();
    Advance(1.0);
    if (State()["state"] == "TapToStartState") Click("TapToStartButton");
    Advance(1.0);
    ASSERT_EQ(State()["currentLevel"], 1);
    // About 16 s of the level have passed after this, 1 s before and 15 s here, so the offer is
    // not yet due. The wait of up to 10 s below then crosses the 20 s mark.
    Advance(15.0);
    EXPECT_TRUE(Ui("SkipButton").is_null()) << "the skip is offered 20 s into the level";
    ASSERT_TRUE(AdvanceUntil([&] { return Interactable("SkipButton"); }, 10));
    Click("SkipButton");
    Advance(0.2);
    WatchToTheEnd();
    Advance(1.0);
    json s = State();
    EXPECT_EQ(s["lastLevel"], 2);
    EXPECT_EQ(s["currentLevel"], 2);
    EXPECT_EQ(s["coins"], 0.0) << "a skipped level pays nothing";
    // The skipped level is still reported as completed, once, although no coins are paid and the
    // completion panel stays away.
    EXPECT_EQ(Count("level_completed"), 1u);
    EXPECT_EQ(Count("skip_tapped"), 1u);
    EXPECT_TRUE(Ui("LevelCompletedPanel/Card/Title").is_null());
}

TEST_F(AdScenario, WithoutFillEveryVideoButtonStaysDisabledAndItsBadgeKeepsWaiting) {
    StartAtTheSecondLevel(RowLevel(1, 1, 1, {{0}, {}, {0}}), 0.0);
    Move(0, 1);
    Advance(1.0);
    ASSERT_EQ(State()["state"], "SecondChancePanel");
    // A set keeps each text once, so its size tells how many different values the badge has shown.
    std::set<std::string> counts;
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(Interactable("ContinueButton"));
        json badge = Ui("AdsCoinButtonCountDown/CountText");
        ASSERT_FALSE(badge.is_null()) << "the loading badge shows while no video is ready";
        counts.insert(badge["text"].get<std::string>());
        Advance(1.0);
    }
    // Sixteen samples a second apart must give at least five different texts, which shows the
    // badge counting. The comparison two seconds later catches one that counted down and then
    // stuck.
    EXPECT_GE(counts.size(), 5u);
    json last = Ui("AdsCoinButtonCountDown/CountText");
    Advance(2.0);
    EXPECT_NE(Ui("AdsCoinButtonCountDown/CountText")["text"], last["text"])
        << "the badge does not freeze at 0";
    EXPECT_FALSE(State()["ads"]["rewardedReady"].get<bool>());
    // Two or more failures within this time show that a failed load is followed by another try.
    EXPECT_GE(Count("ad_failed_to_load"), 2u);
}

TEST_F(AdScenario, AdRevenueReachesTheAnalyticsServiceSigned) {
    std::ofstream(root / "server.json") << R"({"tag": "DEV", "data": {"keys": [], "values": []}})";
    tu::devserver::DevServerOptions so;
    // Port 0 asks the system for a free port, so parallel runs do not collide. The address is
    // known only once the server has started, which is why the settings file is written after
    // Start.
    so.port = 0;
    so.configFile = root / "server.json";
    so.reportsFile = root / "reports.jsonl";
    so.gameId = "dev-game";
    so.gameSecret = "dev-secret";
    tu::devserver::DevServer server(so);
    ASSERT_TRUE(server.Start());
    std::ofstream(root / "config" / "settings.json") << json{
        {"analytics_host", server.Url()},
        {"game_id", "dev-game"},
        {"game_secret", "dev-secret"}}.dump();
    // The settings hold the signing secret. fs::permissions replaces the mode by default, so group
    // and others lose their access.
    fs::permissions(root / "config" / "settings.json", fs::perms::owner_read | fs::perms::owner_write);
    Level("Level1", RowLevel(0, 0, 0, {{0}, {0}}));
    Level("Level2", RowLevel(1, 0, 0, {{0}, {0}}));
    Boot();
    // The open request goes to a real server: its answer takes real time.
    bool playing = false;
    // Two clocks run here: Advance moves the game's virtual time and the sleep gives the server
    // real time to answer. The loop allows at least 5 real seconds and 25 game seconds, and ends
    // early once play begins.
    for (int i = 0; i < 500 && !playing; ++i) {
        Advance(0.05);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        playing = State()["state"] == "SelectState";
    }
    ASSERT_TRUE(playing);
    Advance(1.0);
    Move(0, 1);
    ASSERT_TRUE(AdvanceUntil([&] { return Interactable("AdsCoinButton"); }, 10));
    Click("AdsCoinButton");
    Advance(0.5);
    bool arrived = false;
    for (int i = 0; i < 400 && !arrived; ++i) {
        Advance(0.05);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The map is a local copy, so indexing it does not touch the server's own counts. The
        // count check comes first so that a path not yet reported is simply not there.
        auto counts = server.Counts().byPath;
        arrived =
            counts.count("/v2/adrevenue") && counts["/v2/adrevenue"] >= 2;  // the banner's and the video's
    }
    ASSERT_TRUE(arrived) << "the impression's revenue is delivered";
    EXPECT_EQ(server.Counts().rejected, 0u);
    std::ifstream in(root / "reports.jsonl");
    bool signedVideoRevenue = false;
    // The report file holds one JSON object per line, and reports for other paths are passed over.
    for (std::string line; std::getline(in, line);) {
        json r = json::parse(line);
        if (r["path"] != "/v2/adrevenue") continue;
        EXPECT_TRUE(r["signature_ok"].get<bool>());
        // The revenue travels as JSON text inside a JSON string, so it has to be parsed a second
        // time.
        json revenue = json::parse(r["data"]["mediationRevenueData"].get<std::string>());
        EXPECT_GT(revenue["ilrd"]["ad_revenue"].get<double>(), 0.0);
        // The banner reports revenue as well, so the placement name is needed to know that the
        // video's own report was among the signed ones.
        signedVideoRevenue = signedVideoRevenue || (revenue["placementName"] == "TwistUp3D_drd_RW" &&
                                                    r["signature_ok"].get<bool>());
    }
    EXPECT_TRUE(signedVideoRevenue) << "the rewarded video's impression, signed";
    // The same impression went to the attribution and app-analytics stand-ins in the profile.
    EXPECT_TRUE(fs::exists(root / "profile" / "attribution.jsonl"));
    EXPECT_TRUE(fs::exists(root / "profile" / "app_analytics.jsonl"));
}

TEST_F(AdScenario, InterstitialsWaitForTheIntervalAndTheStartLevel) {
    for (int i = 1; i <= 3; ++i) Level("Level" + std::to_string(i), RowLevel(i - 1, 0, 0, {{0}, {0}}));
    Boot();
    ASSERT_TRUE(AdvanceUntil([&] { return State()["ads"]["interstitialReady"] == true; }, 10));
    AdManager& ads = *app().game().adManager;
    EXPECT_EQ(ads.adInterval, 30);
    // Asks for an interstitial and tells whether it came up. One that did is also closed, 5.1 s
    // later, so the next call starts with a clear screen.
    auto shows = [&] {
        ads.ShowInterstitial(true);
        Advance(0.1);
        const bool shown = State()["ads"]["showing"] == "interstitial";
        if (shown) {
            EXPECT_TRUE(Ui("AdCloseButton").is_null()) << "the close button comes after five seconds";
            EXPECT_TRUE(Ui("AdSkipButton").is_null());
            Advance(5.0);
            Click("AdCloseButton");
            Advance(0.1);
        }
        return shown;
    };
    EXPECT_FALSE(shows()) << "nothing in the first 30 seconds after launch";
    // Advances by just what is missing to 30.5 s since launch: with the clock at 4 s this is 26.5
    // s. Loading took a varying time, so a fixed step would not hit the edge of the interval.
    Advance(30.5 - app().engine().clock().realtimeSinceStartup());
    EXPECT_TRUE(shows());
    EXPECT_EQ(Count("int_ad_impression"), 1u);
    ASSERT_TRUE(AdvanceUntil([&] { return State()["ads"]["interstitialReady"] == true; }, 5))
        << "reloaded at once";
    EXPECT_FALSE(shows()) << "30 s from the last one";
    Advance(31.0);
    // By now the interval has passed, so a start level of 3 is the sole reason for the refusal at
    // level index 0.
    ads.interstitialStartLevel = 3;
    EXPECT_FALSE(shows()) << "level index 0 is before the start level";
    ads.interstitialStartLevel = 0;
    // This one shows directly after a refusal, so a refused request does not start the 30 s over.
    EXPECT_TRUE(shows());
}

// An interstitial over a level attempt: the finger's taps on it (one where a rod is under the ad, then
// its close button) went to the ad, not the game. The replay, played without ads, plays the same.
TEST_F(AdScenario, TapsOnAnAdAreLeftOutOfTheReplaysPlayback) {
    // The second level, past the first one's tutorial, behind the menu a tap starts.
    apptest::WritePreferences(root / "profile", {{"LastLevel", 1}});
    Level("Level1", RowLevel(0, 0, 0, {{0}, {0}}));
    // Rod 1 holds rope 0's end below rope 1's. The top end has to leave first: the move to rod 2
    // unites rope 1, and the move to rod 0 then unites rope 0 and wins.
    Level("Level2", RowLevel(1, 0, 0, {{0}, {0, 1}, {1}}));
    Boot();
    ASSERT_TRUE(AdvanceUntil([&] { return State()["ads"]["interstitialReady"] == true; }, 10));
    Advance(30.5 - app().engine().clock().realtimeSinceStartup());
    ASSERT_EQ(State()["state"], "TapToStartState");
    // The tap is given as pointer phases at a screen position, with Move first so that the finger
    // is already there when it goes down.
    for (auto phase : {tu::Pointer::Phase::Move, tu::Pointer::Phase::Down, tu::Pointer::Phase::Up})
        tu::Pointer::Main().Queue(phase, {270, 700});
    Advance(2.0);
    app().game().adManager->ShowInterstitial(true);
    Advance(0.1);
    ASSERT_EQ(State()["ads"]["showing"], "interstitial");
    // This tap falls on the ad with rod 1 behind it. Had the game taken it, the end that the first
    // move below needs would have been lifted early.
    TapRod(1);
    Advance(5.2);
    tu::Button* close = nullptr;
    // The button is looked up by name among the active ones, since the tap needs its position on
    // the screen and not just its name.
    for (tu::Button* b : app().engine().scene().FindComponents<tu::Button>())
        if (b->gameObject().name == "AdCloseButton" && b->gameObject().activeInHierarchy()) close = b;
    ASSERT_NE(close, nullptr);
    const glm::vec2 p = close->gameObject().GetComponent<tu::RectTransform>()->ScreenRect().center();
    for (auto phase : {tu::Pointer::Phase::Move, tu::Pointer::Phase::Down, tu::Pointer::Phase::Up})
        tu::Pointer::Main().Queue(phase, p);
    Advance(0.5);
    ASSERT_TRUE(State()["ads"]["showing"].is_null());
    Move(1, 2);
    Move(1, 0);
    Advance(4.0);
    const fs::path saved = root / "ad.json";
    std::string error;
    // The replay is saved while the game still runs, and the game is shut down before the playback
    // starts its own.
    ASSERT_TRUE(app().SaveReplay(saved, &error)) << error;
    Shutdown();

    replay::ParseResult file = replay::Load(saved, "");
    ASSERT_TRUE(file.replay) << file.error;
    const replay::Replay& r = *file.replay;
    EXPECT_EQ(r.result, "passed");
    // Without at least one event marked as on the ad, an equal playback would prove nothing about
    // leaving such taps out.
    EXPECT_TRUE(std::any_of(r.events.begin(), r.events.end(), [](const auto& e) { return e.onAd; }));
    replay::PlaybackOptions o;
    o.assetsDir = root / "assets";
    replay::PlaybackResult played = replay::PlayHeadless(r, o);
    EXPECT_TRUE(played.same) << played.Describe(r.frames.size());
}

TEST_F(AdScenario, TheBannerAreaFollowsTheScreensWishesAndTheWindowFocus) {
    // Both heights grow with the screen's density: at 320 dpi they are 108 and 120 pixels, twice
    // the 54 and 60 of the 160 dpi window checked at the end.
    EXPECT_EQ(AdManager::BannerAreaPixels(320), 108);
    EXPECT_EQ(BannerCanvas::StripPixels(320), 120);
    Level("Level1", RowLevel(0, 0, 0, {{0}, {0}}));
    Boot();
    Advance(0.5);
    AdManager& ads = *app().game().adManager;
    ads.ShowHideBanner(false, true);  // a screen that covers the bottom opens before the client is up
    EXPECT_FALSE(State()["ads"]["bannerArea"].get<bool>());
    ASSERT_TRUE(AdvanceUntil([&] { return State()["ads"]["sdkInitialized"] == true; }, 10));
    Advance(2.0);
    EXPECT_FALSE(State()["ads"]["bannerArea"].get<bool>()) << "the last wish applies once the client is up";
    Do({{"cmd", "focus"}, {"focused", false}});
    Do({{"cmd", "focus"}, {"focused", true}});
    EXPECT_FALSE(State()["ads"]["bannerArea"].get<bool>()) << "regaining focus keeps a hidden strip hidden";
    ads.ShowHideBanner(true, true);
    EXPECT_TRUE(State()["ads"]["bannerArea"].get<bool>());
    EXPECT_TRUE(State()["ads"]["bannerShown"].get<bool>());
    // Losing focus takes away even a strip that is wanted, and regaining it brings the strip back.
    // The pair of commands further up shows the other half: a strip that was hidden on request
    // stays hidden.
    Do({{"cmd", "focus"}, {"focused", false}});
    EXPECT_FALSE(State()["ads"]["bannerArea"].get<bool>());
    Do({{"cmd", "focus"}, {"focused", true}});
    EXPECT_TRUE(State()["ads"]["bannerArea"].get<bool>());
    // At 160 dpi on the 540-pixel window: the area 54 pixels high, the strip 60 and the screen's width.
    const tu::RectTransform* area = ads.BannerArea.get();
    ASSERT_NE(area, nullptr);
    // sizeDelta is in canvas units, so it is multiplied by the canvas scale to compare it with
    // pixels.
    const float perUnit = app().game().canvas->scaleFactor();
    EXPECT_NEAR(area->sizeDelta.y * perUnit, 54.0f, 0.01f);
    json strip = Ui("HouseBanner/Text");
    EXPECT_FALSE(strip.is_null()) << "the house banner shows in the strip";
}

// The store's sheet covers the bottom of the screen, its buy buttons where the banner strip and the
// skip-level offer sit: both stay away while it is open, whether it opens from the menu or in play, and
// come back when it closes.
TEST_F(AdScenario, TheStoreKeepsTheBannerAndTheSkipOfferOffItsButtons) {
    struct Case {
        const char* name;
        bool inPlay;
        const char* storeButton;
    };
    for (const Case& c : {Case{"menu", false, "StoreButtonTapToStart"}, Case{"play", true, "StoreButton"}}) {
        SCOPED_TRACE(c.name);
        Shutdown();
        fs::remove_all(root / "profile");
        fs::create_directories(root / "profile");
        std::ofstream(root / "profile" / "preferences.json")
            << R"({"format": 1, "ints": {"LastLevel": 1}, "floats": {}, "strings": {}})";
        for (int i = 1; i <= 3; ++i)
            Level("Level" + std::to_string(i), RowLevel(i - 1, 0, 0, {{0, 1}, {1, 0}}));
        // The second round finds the catalogue already there, as only the profile is cleared
        // between rounds, and skip_existing lets the copy pass. The recursive flag is needed too:
        // with skip_existing alone, fs::copy does nothing for a directory.
        fs::copy(fs::path(TWISTUP_ASSETS_DIR) / "catalogue", root / "assets" / "catalogue",
                 fs::copy_options::skip_existing | fs::copy_options::recursive);
        Boot();
        Advance(1.0);
        ASSERT_EQ(State()["state"], "TapToStartState");
        if (c.inPlay) {
            Click("TapToStartButton");
            // In play the offer must be on screen before the store opens, otherwise its absence
            // later would say nothing. The limit of 30 s leaves room for the 20 s delay.
            ASSERT_TRUE(AdvanceUntil([&] { return Interactable("SkipButton"); }, 30)) << "no skip offered";
        }
        ASSERT_TRUE(AdvanceUntil([&] { return State()["ads"]["bannerArea"] == true; }, 10));
        Click(c.storeButton);
        Advance(0.5);
        ASSERT_FALSE(Ui("Store/CloseButton").is_null()) << "the store did not open";
        EXPECT_FALSE(State()["ads"]["bannerArea"].get<bool>()) << "the banner over the open store";
        // Regaining focus normally restores a wanted strip, so this checks that the open store
        // still holds it back.
        Do({{"cmd", "focus"}, {"focused", false}});
        Do({{"cmd", "focus"}, {"focused", true}});
        Advance(3.0);
        EXPECT_FALSE(State()["ads"]["bannerArea"].get<bool>()) << "the banner came back over the store";
        EXPECT_TRUE(Ui("SkipButton").is_null()) << "the skip offer over the open store";
        Click("CloseButton");
        Advance(0.5);
        EXPECT_TRUE(State()["ads"]["bannerArea"].get<bool>()) << "no banner after the store closed";
        // The offer returns only in the play round, where it was up before. In the menu round it
        // must still be absent.
        EXPECT_EQ(!Ui("SkipButton").is_null(), c.inPlay) << "the skip offer after the store closed";
    }
}

// Every purpose whose payer exists pays once for a video watched to its end and nothing for a skipped
// one; the purposes of screens still to come reach their hooks.
TEST_F(AdScenario, EachPurposePaysOncePerFinishedVideoAndNothingOnASkip) {
    std::ofstream(root / "profile" / "preferences.json")
        << R"({"format": 1, "ints": {"LastLevel": 1}, "floats": {}, "strings": {}})";
    // The last argument locks rod 0 in each level, which gives the UNLOCK purpose something to
    // open.
    for (int i = 1; i <= 4; ++i)
        Level("Level" + std::to_string(i), RowLevel(i - 1, 0, 0, {{0, 1}, {1, 0}}, 0));
    Boot();
    Advance(1.0);
    if (State()["state"] == "TapToStartState") Click("TapToStartButton");
    ASSERT_TRUE(AdvanceUntil([&] { return State()["ads"]["rewardedReady"] == true; }, 10));
    AdManager& ads = *app().game().adManager;
    // Plays one video for a purpose, either to its end (0.5 s and 15 s, then close) or skipped
    // after half a second. Waiting for readiness first matters because each showing uses up the
    // loaded video.
    auto video = [&](RewardedAdsType type, bool watch) {
        ASSERT_TRUE(AdvanceUntil([&] { return ads.IsRewardedReady; }, 10));
        ads.ShowRewarded(type);
        Advance(0.5);
        ASSERT_EQ(State()["ads"]["showing"], "rewarded") << RewardedAdsTypeName(type);
        if (watch) {
            Advance(15.0);
            Click("AdCloseButton");
        } else {
            Click("AdSkipButton");
        }
        Advance(0.5);
    };

    // Remove chains: the locked rod stays locked after a skip and opens after a watched video.
    ASSERT_TRUE(State()["rods"][0]["locked"].get<bool>());
    video(RewardedAdsType::UNLOCK, false);
    EXPECT_TRUE(State()["rods"][0]["locked"].get<bool>());
    video(RewardedAdsType::UNLOCK, true);
    EXPECT_FALSE(State()["rods"][0]["locked"].get<bool>());

    // The hooks of the screens to come: one call each, told whether the video finished.
    std::vector<std::pair<RewardedAdsType, bool>> calls;
    ads.StoreCoinRewardHook = [&](bool f) { calls.push_back({RewardedAdsType::STORE_COIN, f}); };
    ads.OpenGiftRewardHook = [&](bool f) { calls.push_back({RewardedAdsType::OPEN_GIFT, f}); };
    ads.ChallengeRetryRewardHook = [&](bool f) { calls.push_back({RewardedAdsType::CHALLENGE_RETRY, f}); };
    ads.ChestKeyRewardHook = [&](bool f) { calls.push_back({RewardedAdsType::GET_X1_CHESTKEY, f}); };
    const RewardedAdsType hooked[] = {RewardedAdsType::STORE_COIN, RewardedAdsType::OPEN_GIFT,
                                      RewardedAdsType::CHALLENGE_RETRY, RewardedAdsType::GET_X1_CHESTKEY};
    for (RewardedAdsType t : hooked) {
        video(t, true);
        video(t, false);
    }
    // Four purposes with one watched and one skipped video each make eight calls. Entry 2i is the
    // watched one of purpose i and entry 2i + 1 the skipped one.
    ASSERT_EQ(calls.size(), 8u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[2 * i], std::make_pair(hooked[i], true));
        EXPECT_EQ(calls[2 * i + 1], std::make_pair(hooked[i], false));
    }
    // A purpose asked for while no video was ready is replaced by the next request's.
    ads.IsRewardedReady = false;
    ads.ShowRewarded(RewardedAdsType::OPEN_GIFT);
    calls.clear();
    video(RewardedAdsType::STORE_COIN, true);
    EXPECT_EQ(calls, (std::vector<std::pair<RewardedAdsType, bool>>{{RewardedAdsType::STORE_COIN, true}}));

    // Skip level: nothing on a skip, one pass for a watched video.
    const size_t completed = Count("level_completed");
    video(RewardedAdsType::LEVEL_PASS, false);
    EXPECT_EQ(State()["lastLevel"], 1);
    video(RewardedAdsType::LEVEL_PASS, true);
    EXPECT_EQ(State()["lastLevel"], 2);
    EXPECT_EQ(Count("level_completed"), completed + 1);
    // Watched: one UNLOCK, four hooked purposes, the repeated STORE_COIN and one LEVEL_PASS, 7 in
    // all. Skipped: one UNLOCK, four hooked and one LEVEL_PASS, 6 in all.
    EXPECT_EQ(Count("rw_ad_completed"), 7u);
    EXPECT_EQ(Count("rw_ad_skipped"), 6u);
}

// The gift box and the store's coins, paid by videos from the local ad network.
class GiftScenario : public AdScenario {
protected:
    // A profile on the first level with the gift bar one level short of full; `owned` extra JSON.
    void Start(const std::string& strings = "{}") {
        // The won level adds 5 to the saved 95 and fills the bar at 100. The `strings` argument is
        // pasted in as a JSON object, so it must be valid JSON. On return the game stands on the
        // game-over screen of the first level.
        fs::copy(fs::path(TWISTUP_ASSETS_DIR) / "catalogue", root / "assets" / "catalogue");
        std::ofstream(root / "profile" / "preferences.json")
            << R"({"format": 1, "ints": {"GIFT_EXPERIENCE": 95, "CLAIM_COIN": 1}, "floats": {"COIN": 300},
                  "strings": )" +
                   strings + "}";
        Level("Level1", RowLevel(0, 0, 0, {{0}, {0}}));
        Level("Level2", RowLevel(1, 0, 0, {{0}, {0}}));
        Boot();
        Do({{"cmd", "ads"}, {"fill", 1.0}});
        Advance(1.0);
        Move(0, 1);
        ASSERT_EQ(State()["state"], "GameOverState");
    }
    // The preference holds JSON text, so it is parsed here. A missing key gives an empty object,
    // and a list looked up in it is then null with size 0.
    json Owned(const char* key) { return json::parse(app().prefs().GetString(key, "{}")); }
};

TEST_F(GiftScenario, AFullGiftBarOpensTheBoxAndAWatchedVideoGrantsAnUnownedSkin) {
    Start();
    ASSERT_TRUE(AdvanceUntil([&] { return !Ui("GiftPanel/Title").is_null(); }, 12))
        << "the full bar opens the gift";
    EXPECT_EQ(app().prefs().GetInt("GIFT_EXPERIENCE", -1), 0) << "the bar starts again as the box is placed";
    ASSERT_TRUE(AdvanceUntil([&] { return Interactable("GiftOpenButton"); }, 10)) << "a video loads";
    Click("GiftOpenButton");
    Advance(0.2);
    WatchToTheEnd();
    // The new profile owns two items, ropes and environments together. The same sum is 3 once the
    // reveal has ended, whichever kind the gift turns out to be.
    const size_t ropes = Owned("ROPE_LIST")["ropeList"].size(),
                 worlds = Owned("ENVIRONMENT_LIST")["environmentList"].size();
    EXPECT_EQ(ropes + worlds, 2u) << "nothing is granted before the reveal ends";
    ASSERT_TRUE(AdvanceUntil([&] { return Interactable("EquipAndContinueButton"); }, 8));
    json r = Owned("ROPE_LIST")["ropeList"], e = Owned("ENVIRONMENT_LIST")["environmentList"];
    ASSERT_EQ(r.size() + e.size(), 3u) << "one new item, rope or environment";
    Click("EquipAndContinueButton");
    Advance(0.5);
    EXPECT_TRUE(Ui("GiftPanel/Title").is_null());
    // The gift is random in kind, so the list that grew to two tells which one it was. The new
    // item stands at index 1, and its id must be the one saved as equipped.
    if (r.size() == 2)
        EXPECT_EQ(app().prefs().GetInt("ROPES", -1), r[1].get<int>()) << "equipped";
    else
        EXPECT_EQ(app().prefs().GetInt("ENVIRONMENTS", -1), e[1].get<int>()) << "equipped";
}

TEST_F(GiftScenario, WithEveryGiftableItemOwnedTheBarIsHiddenAndNoGiftOpens) {
    json ropes = json::array(), worlds = json::array();
    for (int id = 0; id <= 13; ++id) ropes.push_back(id);
    for (int id = 0; id <= 5; ++id) worlds.push_back(id);
    // The preferences keep each list as text, so the inner objects are dumped to strings first and
    // the outer dump escapes them into the profile's JSON.
    Start(json{{"ROPE_LIST", json{{"ropeList", ropes}}.dump()},
               {"ENVIRONMENT_LIST", json{{"environmentList", worlds}}.dump()}}
              .dump());
    Advance(6.0);
    EXPECT_TRUE(Ui("GiftPanel/Title").is_null()) << "nothing left to give";
    EXPECT_TRUE(Ui("ProgressText").is_null()) << "no gift bar";
    EXPECT_FALSE(Ui("CoinButton").is_null()) << "the claim shows at once";
    // The win still brings 95 to 100, but with no box placed the bar is not set back to 0 as it is
    // in the test above.
    EXPECT_EQ(app().prefs().GetInt("GIFT_EXPERIENCE", -1), 100) << "the full bar waits";
}

TEST_F(GiftScenario, TheStoresVideoPaysItsCoinsTwoSecondsAfterItEnds) {
    Start();
    // The full bar opens the gift first, so it has to be turned down before the plain claim can be
    // reached.
    ASSERT_TRUE(AdvanceUntil([&] { return !Ui("LoseItButton").is_null(); }, 10));
    Click("LoseItButton");
    Advance(0.5);
    Click("CoinButton");
    Advance(3.0);
    if (State()["state"] == "TapToStartState") Click("StoreButtonTapToStart");
    Advance(1.0);
    ASSERT_TRUE(AdvanceUntil([&] { return Interactable("VideoRewardedButton"); }, 10));
    // The balance is read after the level's claim has been paid, so the difference below is the
    // store's video alone.
    const double before = State()["coins"].get<double>();
    Click("VideoRewardedButton");
    Advance(0.2);
    WatchToTheEnd();
    EXPECT_EQ(State()["coins"].get<double>(), before) << "paid 2 s after the video";
    EXPECT_FALSE(Interactable("VideoRewardedButton")) << "one video per opening";
    // Only 0.2 s had passed since the video closed, so the coins were still due. Another 2.5 s
    // makes 2.7 s, past the delay of two seconds.
    Advance(2.5);
    EXPECT_EQ(State()["coins"].get<double>(), before + 200);
}

}  // namespace
