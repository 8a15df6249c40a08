// The three teaching levels as a new player meets them: the whole game headless on the shipped levels,
// driven through the automation commands. The tutorials name rods; these tests tap by the same names
// and read where the hand points from the game's own state, so they follow the shipped layouts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/testing/AppDriver.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Progress (0-based) of the three tutorial levels in the shipped order: level ids 0, 6 and 71.
constexpr int kFirstLevel = 0;
constexpr int kKnotLevel = 6;
constexpr int kLockLevel = 20;

class Tutorials : public ::testing::Test, protected apptest::AppDriver {
protected:
    void SetUp() override {
        root = apptest::ScenarioRoot("twistup-tutorial");
        fs::create_directories(root / "profile");
        fs::create_directories(root / "config");
    }
    void TearDown() override {
        Shutdown();
        fs::remove_all(root);
    }

    // Starts the game on the shipped assets with this saved state, and plays from the menu.
    void Boot(const std::map<std::string, int>& ints, const std::string& mapMode = "") {
        // The running game goes first: its quit saves, and that would land on top of this file.
        Shutdown();
        remote.clear();
        if (!mapMode.empty()) {
            remote = root / "remote.json";
            std::ofstream(remote)
                << json{{"tag", "t"}, {"data", {{"keys", {"map_mode"}}, {"values", {mapMode}}}}}.dump();
        }
        apptest::WritePreferences(root / "profile", ints);
        Reboot();
    }
    void Reboot() {
        GameAppOptions o;
        o.profileDir = root / "profile";
        o.assetsDir = TWISTUP_ASSETS_DIR;
        o.configDir = root / "config";
        o.remoteConfigPath = remote;
        AppDriver::Boot(o);
        Advance(1.0);
        // The menu's tap also lifts from the rod under the finger: keep the pointer off the rods.
        PointerToSky(270.0f, 60.0f);
        Advance(0.05);
        if (State()["state"] == "TapToStartState") Click("TapToStartButton");
        Advance(0.5);
    }

    json Tutorial() { return State()["tutorial"]; }
    // A tap, then time for a lift or a flight to finish.
    void Tap(int rod, double settle = 0.8) {
        TapRod(rod);
        Advance(settle);
    }
    int HandRod() {
        const json hand = Tutorial()["hand"];
        return hand.is_null() ? -1 : hand["rod"].get<int>();
    }
    // Rope index per slot of every rod: the board, to see that a refused tap changed nothing.
    json Board() {
        json b = json::array();
        const json state = State();
        for (const json& rod : state["rods"]) b.push_back(rod["slots"]);
        return b;
    }
    int Refusals() { return Tutorial()["refusals"].get<int>(); }
    // A tap the tutorial turns down: nothing moves, the state stays, one more refusal is counted.
    void ExpectRefused(int rod, const char* why) {
        const json before = Board();
        const json state = State()["state"];
        const int refusals = Refusals();
        Tap(rod);
        EXPECT_EQ(Board(), before) << why;
        EXPECT_EQ(State()["state"], state) << why;
        EXPECT_EQ(Refusals(), refusals + 1) << why;
    }
    // The hand's fingertip is over the rod it names, wherever the camera frames the level.
    void ExpectHandOver(int rod) {
        ASSERT_EQ(HandRod(), rod);
        const json hand = Tutorial()["hand"];
        const json p = Do({{"cmd", "rod_point"}, {"rod", rod}});
        EXPECT_LT(std::abs(hand["x"].get<double>() - p["x"].get<double>()), 40.0) << "rod " << rod;
        EXPECT_LT(std::abs(hand["y"].get<double>() - p["y"].get<double>()), 120.0) << "rod " << rod;
    }
    int Pref(const char* key) { return app().prefs().GetInt(key, 0); }

    fs::path root, remote;
};

TEST_F(Tutorials, TheFirstLevelIsTaughtByTheHandOneRodAtATime) {
    Boot({});
    ASSERT_EQ(State()["levelId"], kFirstLevel);
    ExpectHandOver(0);
    ExpectRefused(1, "only rod 0 may be lifted first");
    Tap(0);
    EXPECT_EQ(State()["state"], "TargetingState");
    EXPECT_EQ(Tutorial()["step"], 1);
    ExpectHandOver(1);
    ExpectRefused(0, "the lifted end must go to rod 1");
    Tap(1, 2.0);
    EXPECT_EQ(State()["state"], "GameOverState");
    EXPECT_EQ(HandRod(), -1) << "the hand goes once the move is made";
}

TEST_F(Tutorials, TheKnotLevelPlaysItsCaptionsThenGuidesTheMoveAndIsStored) {
    Boot({{"LastLevel", kKnotLevel}});
    ASSERT_EQ(State()["levelId"], 6);
    EXPECT_TRUE(Tutorial()["inputClosed"].get<bool>());
    EXPECT_TRUE(Shows("Tutorial/KnotText"));
    ExpectRefused(2, "nothing may be lifted while the captions play");
    Advance(4.0);
    EXPECT_FALSE(Tutorial()["inputClosed"].get<bool>());
    EXPECT_TRUE(Shows("Tutorial/LetsUntangleItFirst"));
    ExpectHandOver(2);
    ExpectRefused(0, "only the knotted rope's end on rod 2 may be lifted");
    Tap(2);
    ExpectHandOver(3);
    ExpectRefused(0, "the end must go to rod 3");
    EXPECT_EQ(Pref("KnodeTutorial"), 0);
    Tap(3, 2.0);
    EXPECT_EQ(Pref("KnodeTutorial"), 1);
    EXPECT_EQ(HandRod(), -1);
    EXPECT_FALSE(Shows("Tutorial/KnotText"));
}

TEST_F(Tutorials, TheLockLevelWaitsForTheChainedTapThenShowsTheFreeingMove) {
    Boot({{"LastLevel", kLockLevel}, {"KnodeTutorial", 1}});
    ASSERT_EQ(State()["levelId"], 71);
    const int chained = HandRod();
    ASSERT_GE(chained, 0);
    EXPECT_TRUE(State()["rods"][chained]["locked"].get<bool>()) << "the hand first shows the chained rod";
    ExpectRefused(0, "before the chained rod is tried, nothing may be lifted");
    Tap(chained, 0.3);  // the chain refuses by itself and the explanation starts
    EXPECT_TRUE(Tutorial()["inputClosed"].get<bool>());
    EXPECT_TRUE(Shows("Tutorial/LockText1"));
    Advance(7.0);  // arrow in, a pause, arrow out, the second caption in and read
    EXPECT_TRUE(Shows("Tutorial/LockText2"));
    ExpectHandOver(0);
    ExpectRefused(2, "only rod 0 may be lifted");
    Tap(0);
    ExpectHandOver(chained);
    ExpectRefused(2, "the end must go onto the chained rod");
    Tap(chained, 2.5);
    EXPECT_EQ(Pref("LockTutorial"), 1);
    EXPECT_FALSE(State()["rods"][chained]["locked"].get<bool>()) << "finishing the chained rod frees it";
}

// A restart in the middle of a tutorial starts it again from its first step, with the hand on the first
// rod, on every tutorial level.
TEST_F(Tutorials, ARestartInTheMiddleResumesAtTheFirstStep) {
    struct Case {
        std::map<std::string, int> prefs;
        int lift, target;
        double sequence;  // seconds of captions before the first step
    };
    const Case cases[] = {{{}, 0, 1, 0.0}, {{{"LastLevel", kKnotLevel}}, 2, 3, 4.0}};
    for (const Case& c : cases) {
        Boot(c.prefs);
        Advance(c.sequence);
        const int firstStep = Tutorial()["step"].get<int>();
        Tap(c.lift);
        ASSERT_EQ(HandRod(), c.target);
        Do({{"cmd", "click"}, {"name", "RestartButton"}});
        Advance(0.5 + c.sequence);
        EXPECT_EQ(Tutorial()["step"], firstStep) << "level " << State()["currentLevel"];
        ExpectHandOver(c.lift);
        ExpectRefused(c.target, "the restarted tutorial asks for the first rod again");
        Tap(c.lift);
        ExpectHandOver(c.target);
    }
}

TEST_F(Tutorials, AFinishedTutorialNeverShowsAgain) {
    Boot({{"LastLevel", kKnotLevel}});
    Advance(4.0);
    Tap(2);
    Tap(3, 2.0);
    ASSERT_EQ(Pref("KnodeTutorial"), 1);
    // A restart of the level, then a new run of the app: no captions, no hand, every rod free.
    for (int run = 0; run < 2; ++run) {
        if (run == 0) {
            Do({{"cmd", "click"}, {"name", "RestartButton"}});
            Advance(4.0);
        } else {
            Reboot();
            Advance(4.0);
        }
        EXPECT_EQ(State()["levelId"], 6) << "run " << run;
        EXPECT_EQ(HandRod(), -1) << "run " << run;
        EXPECT_FALSE(Shows("Tutorial/KnotText")) << "run " << run;
        EXPECT_FALSE(Tutorial()["inputClosed"].get<bool>()) << "run " << run;
        const int refusals = Refusals();
        Tap(0);
        EXPECT_EQ(State()["state"], "TargetingState") << "any rod may be lifted, run " << run;
        EXPECT_EQ(Refusals(), refusals);
        Tap(0, 1.5);  // put it back
    }
}

// A new player with the map switched on: taught level 1 by the hand, then shown the map on the way to
// level 2, with level 1 marked passed and the marker moving on to level 2; the map leads to the menu.
TEST_F(Tutorials, TheMapShowsBetweenLevelsWithThePassedLevelsMarked) {
    Boot({}, "environment_map");
    ExpectHandOver(0);
    Tap(0);
    ExpectHandOver(1);
    Tap(1, 5.0);
    Do({{"cmd", "click"}, {"name", "CoinButton"}});
    Advance(2.5);
    json s = State();
    ASSERT_EQ(s["state"], "MapState");
    ASSERT_TRUE(s["map"].is_object());
    EXPECT_EQ(s["map"]["levels"].front(), 1);
    EXPECT_EQ(s["map"]["levels"].back(), 30);
    Advance(2.0);
    s = State();
    EXPECT_EQ(s["map"]["passed"], json::array({1}));
    EXPECT_EQ(s["map"]["current"], 2);
    Do({{"cmd", "click"}, {"name", "MapContinueButton"}});
    Advance(0.5);
    s = State();
    EXPECT_EQ(s["state"], "TapToStartState");
    EXPECT_TRUE(s["map"].is_null());
    EXPECT_EQ(s["levelId"], 1);
}

}  // namespace
