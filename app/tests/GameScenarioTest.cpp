// The whole game, headless, on a fresh profile, driven through the automation interface exactly as a
// bot drives the executable: boot, play a level with taps, claim, next level; run out of moves,
// decline the second chance, retry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "analytics/RemoteConfig.h"
#include "analytics/tests/CoreFixture.h"
#include "analytics/tests/ReportServer.h"
#include "app/testing/AppDriver.h"
#include "economy/Store.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Renderers.h"
#include "platform/graphics/SkinPattern.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeSolver.h"
#include "scene/testing/TestLevels.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using scenetest::RodSpec;
using scenetest::SnapshotLevelJson;

class GameScenario : public ::testing::Test, protected apptest::AppDriver {
protected:
    void SetUp() override {
        root = apptest::ScenarioRoot("twistup-scenario");
        fs::create_directories(root / "assets" / "levels");
        fs::create_directories(root / "config");
    }
    void TearDown() override {
        Shutdown();
        fs::remove_all(root);
    }

    void WriteLevel(const std::string& name, const json& level) {
        std::ofstream(root / "assets" / "levels" / (name + ".json")) << level.dump(1);
    }

    void Boot(fs::path assets = {}) {
        GameAppOptions o = apptest::ScenarioOptions(root);
        if (!assets.empty()) o.assetsDir = assets;
        AppDriver::Boot(o);
    }

    // The shipped levels on a fresh profile whose next level is `level` (counted from 1).
    void BootShippedAt(int level) {
        Shutdown();
        fs::remove_all(root / "profile");
        apptest::WritePreferences(root / "profile", {{"LastLevel", level - 1}});
        Boot(TWISTUP_ASSETS_DIR);
    }

    void Tap(int rod) {
        TapRod(rod);
        Advance(0.1);
    }
    // Requests of one type queued since start, in order.
    std::vector<json> Events(const std::string& type) { return AppDriver::Events(type, true); }
    bool UiShows(const std::string& pathFragment) { return Shows(pathFragment); }

    fs::path root;
};

// Two rods, one rope with an end on each: moving rod 0's end onto rod 1 solves it.
json OneRopeLevel(int id, int mode = 0, int budget = 0) {
    return SnapshotLevelJson(id, mode, budget, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}});
}

TEST_F(GameScenario, FreshProfileStartsTheFirstLevelAtOnceAndReportsIt) {
    WriteLevel("Level1", OneRopeLevel(0));
    WriteLevel("Level2", OneRopeLevel(1));
    Boot();
    Advance(0.5);
    json s = State();
    EXPECT_EQ(s["state"], "SelectState");
    EXPECT_TRUE(s["levelCreated"].get<bool>());
    EXPECT_EQ(s["levelName"], "Level1");
    EXPECT_EQ(s["lastLevel"], 0);
    EXPECT_EQ(s["coins"], 0.0);
    ASSERT_EQ(s["rods"].size(), 2u);
    EXPECT_EQ(s["rods"][0]["slots"][0], 0);
    ASSERT_EQ(Events("initial").size(), 1u);
    std::vector<json> started = Events("level_started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["level"], 1);
    EXPECT_EQ(Param(started[0], "LevelID"), "Level1");
}

TEST_F(GameScenario, PlayingALevelPassesItAndThePlainClaimLeadsToTheNext) {
    WriteLevel("Level1", OneRopeLevel(0));
    WriteLevel("Level2", OneRopeLevel(1));
    Boot();
    Advance(0.5);
    Tap(0);
    Advance(0.6);  // the lift
    Tap(1);
    Advance(1.0);  // flight, lowering, finish check
    json s = State();
    EXPECT_EQ(s["state"], "GameOverState");
    EXPECT_EQ(s["handleMove"], 1);
    EXPECT_EQ(s["lastLevel"], 1) << "the pass is saved at once";

    std::vector<json> completed = Events("level_completed");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0]["level"], 1);
    EXPECT_EQ(Param(completed[0], "handle_moved"), 1);
    EXPECT_TRUE(Param(completed[0], "complete_time").is_number());
    EXPECT_EQ(Param(completed[0], "rope_tangled"), 0);

    EXPECT_FALSE(UiShows("LevelCompletedPanel")) << "the panel waits for the rope to finish and the confetti";
    Advance(3.5);
    ASSERT_TRUE(UiShows("LevelCompletedPanel/Card/RewardContent/CoinButton"));
    Do({{"cmd", "click"}, {"name", "CoinButton"}});
    Advance(2.5);
    s = State();
    EXPECT_EQ(s["coins"], 5.0) << "level 1 pays 5";
    EXPECT_EQ(s["currentLevel"], 1);
    EXPECT_EQ(s["levelName"], "Level2") << "the next level is built behind the menu";
    EXPECT_EQ(s["state"], "TapToStartState") << "between levels the game shows its menu";
    EXPECT_EQ(app().prefs().GetFloat("COIN", -1.0f), 5.0f);
    // The menu's tap also picks the rod under the finger (its end then goes straight into the aim), so
    // the finger taps the sky, away from the last rod it touched.
    PointerToSky();
    Do({{"cmd", "click"}, {"name", "TapToStartButton"}});
    Advance(0.5);
    EXPECT_EQ(State()["state"], "SelectState");
    std::vector<json> started = Events("level_started");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1]["level"], 2);
}

TEST_F(GameScenario, RunningOutOfMovesOffersASecondChanceThenFailsAndRetryRebuilds) {
    // Three rods, one rope with ends on rods 0 and 2; a budget of one move spent on a wrong move.
    WriteLevel("Level1",
               SnapshotLevelJson(0, 1, 1, {{-0.7f, 0.0f, {0}}, {0.0f, 0.0f, {}}, {0.7f, 0.0f, {0}}}));
    Boot();
    Advance(0.5);
    Tap(0);
    Advance(0.6);
    Tap(1);  // the end goes to the empty middle rod: the move is spent, nothing solved
    Advance(2.0);
    json s = State();
    EXPECT_EQ(s["state"], "SecondChancePanel");
    EXPECT_EQ(Events("level_failed").size(), 1u) << "the lost attempt is reported once, as the offer opens";
    Advance(2.5);  // "no thanks" appears after a while
    Do({{"cmd", "click"}, {"name", "NoThanksButton"}});
    Advance(0.2);
    EXPECT_EQ(State()["state"], "RemoteFailState");
    EXPECT_EQ(Events("level_failed").size(), 1u);
    Do({{"cmd", "click"}, {"name", "RetryButton"}});
    Advance(0.5);
    s = State();
    EXPECT_EQ(s["state"], "SelectState");
    EXPECT_EQ(s["handleMove"], 0);
    ASSERT_EQ(s["rods"].size(), 3u);
    EXPECT_EQ(s["rods"][0]["slots"][0], 0) << "the level is built again from its file";
    EXPECT_EQ(s["rods"][1]["slots"][0], -1);
}

// A shipped level whose two ropes start wound together: the tangle check finds both, the level is not
// passed while they are, and the stored solution untangles and passes it.
TEST_F(GameScenario, AWoundLevelIsNotPassedWhileTangledAndItsSolutionPassesIt) {
    fs::create_directories(root / "profile");
    std::ofstream(root / "profile" / "preferences.json")
        << R"({"format": 1, "ints": {"LastLevel": 7}, "floats": {}, "strings": {}})";
    std::ifstream levelFile(fs::path(TWISTUP_ASSETS_DIR) / "levels" / "Level8.json");
    json level = json::parse(levelFile, nullptr, false);
    ASSERT_TRUE(level.is_object() && level.contains("Solution")) << "the shipped level at position 7";
    Boot(TWISTUP_ASSETS_DIR);
    Advance(1.0);
    if (State()["state"] == "TapToStartState") Do({{"cmd", "click"}, {"name", "TapToStartButton"}});
    Advance(0.5);
    json s = State();
    ASSERT_EQ(s["levelName"], "Level8");

    // Lifting an end and putting it back costs no move but runs the tangle check.
    const int first = level["Solution"][0][0].get<int>();
    Tap(first);
    Advance(0.6);
    Tap(first);
    Advance(2.0);
    s = State();
    EXPECT_EQ(s["duplicateMove"], 1);
    EXPECT_EQ(s["tangled"], json::array({0, 1}));
    EXPECT_EQ(s["state"], "SelectState") << "a tangled level is not passed";

    for (const json& move : level["Solution"]) {
        Tap(move[0].get<int>());
        Advance(0.6);
        Tap(move[1].get<int>());
        Advance(2.0);
    }
    Advance(1.0);
    s = State();
    EXPECT_EQ(s["state"], "GameOverState");
    EXPECT_EQ(s["tangled"], json::array());
}

// The first forty levels of the shipped order as they open: every rope lies on screen, below the top
// bar, with the loops that hang far beside the rods (the 12th and the 26th have one) in view as well.
TEST_F(GameScenario, EveryRopeOfTheFirstLevelsStartsOnScreen) {
    for (int level = 1; level <= 40; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        BootShippedAt(level);
        Advance(1.0);
        if (State()["state"] == "TapToStartState") Click("TapToStartButton");
        Advance(1.5);  // the camera glides from the menu's viewpoint to the level's
        const json state = State();
        ASSERT_EQ(state["state"], "SelectState");
        SCOPED_TRACE(state["levelName"].get<std::string>());
        tu::Camera& camera = *app().game().camera;
        int outside = 0, points = 0;
        glm::vec2 worst{0.5f};
        for (const auto& rope : app().game().levelManager->Ropes) {
            if (!rope || !rope->Actor || !rope->gameObject().activeInHierarchy()) continue;
            for (const glm::vec3& p : rope->Actor->GetSolverValues().Positions) {
                const glm::vec3 v = camera.WorldToViewportPoint(p);
                ++points;
                if (v.x < 0.0f || v.x > 1.0f || v.y < 0.18f || v.y > 1.0f) ++outside, worst = {v.x, v.y};
            }
        }
        EXPECT_GT(points, 0);
        EXPECT_EQ(outside, 0) << "rope particles off screen, one at " << worst.x << ", " << worst.y;
    }
}

// On the tap-to-start menu the level waits behind the title and the level progress strip under it:
// every rod of the first thirty shipped levels stands below the strip, none with its top behind it.
TEST_F(GameScenario, TheMenuShowsEveryRodBelowTheLevelProgressStrip) {
    int withStrip = 0;
    for (int level = 2; level <= 30; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        BootShippedAt(level);
        Advance(1.5);  // the camera eases to the menu's viewpoint
        ASSERT_EQ(State()["state"], "TapToStartState");
        tu::GameObject* strip = nullptr;
        auto find = [&](auto& self, tu::GameObject& o) -> void {
            if (strip || !o.activeInHierarchy()) return;
            if (o.name == "LevelProgression") strip = &o;
            for (size_t i = 0; i < o.childCount() && !strip; ++i) self(self, o.GetChild(i));
        };
        for (size_t i = 0; i < app().engine().scene().rootCount(); ++i)
            find(find, app().engine().scene().root(i));
        if (!strip) continue;
        ++withStrip;
        const float stripBottom = strip->GetComponent<tu::RectTransform>()->ScreenRect().max.y;
        tu::Camera& camera = *app().game().camera;
        float highest = 1e9f;
        for (const auto& rod : app().game().levelManager->Rods)
            if (rod && rod->gameObject().activeInHierarchy())
                highest = std::min(
                    highest,
                    camera.WorldToScreenPoint(rod->transform().position() + glm::vec3(0, 0.433f, 0)).y);
        EXPECT_GT(highest, stripBottom) << "a rod's top behind the level progress strip";
    }
    EXPECT_GE(withStrip, 20) << "the strip hardly showed";
}

// With the "animation" switch the level lays itself out from its script while the player watches;
// starting from the menu must not leave it half-built.
TEST_F(GameScenario, AnAnimatedLevelLaysItselfOutAndBecomesPlayable) {
    std::ofstream(root / "remote.json")
        << R"({"tag": "t", "data": {"keys": ["animation"], "values": ["true"]}})";
    GameAppOptions o = apptest::ScenarioOptions(root, true);
    o.assetsDir = TWISTUP_ASSETS_DIR;
    AppDriver::Boot(o);
    Advance(8.0);
    json s = State();
    EXPECT_TRUE(s["levelCreated"].get<bool>());
    EXPECT_EQ(s["state"], "SelectState");
    ASSERT_EQ(s["rods"].size(), 2u);
    int ends = 0;
    for (const json& rod : s["rods"])
        for (const json& slot : rod["slots"]) ends += slot.get<int>() >= 0;
    EXPECT_EQ(ends, 2) << "both ends of the first level's rope are laid on rods";
}

// Headless, game time runs virtual (a whole second per command here) while the service needs real time
// to answer: the open wait is real time, so an answer that takes a second is still used; and the
// records are dated by the real clock, not by the virtual seconds that went by.
TEST_F(GameScenario, AHeadlessRunWaitsRealSecondsForTheOpenAnswerAndDatesRecordsByTheRealClock) {
    pangolin::testing::ReportServer server(pangolin::testing::kGameId, pangolin::testing::kSecret);
    server.SetOpenAnswer(200, pangolin::testing::OpenAnswer("SLOW", "endgame_coin", "9"));
    server.SetOpenDelay(1.0);
    std::ofstream(root / "config" / "settings.json") << json{
        {"analytics_host", server.Url()},
        {"game_id", pangolin::testing::kGameId},
        {"game_secret", pangolin::testing::kSecret}}.dump();
    WriteLevel("Level1", OneRopeLevel(0));
    const auto wallAtStart = std::chrono::system_clock::now();
    Boot();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!app().gameLoaded() && std::chrono::steady_clock::now() < end) {
        Advance(1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(app().gameLoaded());
    EXPECT_EQ(pangolin::RemoteConfig::GetInstance().userTag, "SLOW") << "the late answer was used";
    EXPECT_EQ(pangolin::RemoteConfig::GetInstance().GetInt("endgame_coin", 0), 9);
    Advance(30);  // half a minute of virtual time, which passes much faster than that
    Do({{"cmd", "focus"}, {"focused", false}});
    const double realSeconds =
        std::chrono::duration<double>(std::chrono::system_clock::now() - wallAtStart).count();
    ASSERT_LT(realSeconds + 2.0, 30.0)
        << "this machine runs the game slower than real time; nothing to tell apart";
    const double wallMs =
        double(std::chrono::duration_cast<std::chrono::milliseconds>(wallAtStart.time_since_epoch()).count());
    json session;
    const json events = Do({{"cmd", "events"}, {"since", 0}})["events"];
    for (const json& e : events)
        if (e["url"] == "/v2/session") session = e["data"];
    ASSERT_TRUE(session.is_object());
    EXPECT_LE(double(session["end_time"].get<std::int64_t>()), wallMs + (realSeconds + 2.0) * 1000.0)
        << "the session ended by the real clock, not half a virtual minute later";
    EXPECT_LE(session["real_time_since_start_up"].get<double>(), realSeconds + 2.0)
        << "real seconds, not virtual ones";
}

// Two runs of the game in one process, as tools and these tests make them: the second starts from its own
// configuration, not from the switches the first was told (the first skipped the menu, the second has
// none of that and opens it).
TEST_F(GameScenario, ASecondRunInOneProcessIsNotToldTheFirstRunsConfiguration) {
    WriteLevel("Level1", OneRopeLevel(0));
    WriteLevel("Level2", OneRopeLevel(1));
    apptest::WritePreferences(root / "profile", {{"LastLevel", 1}});
    std::ofstream(root / "remote.json")
        << R"({"tag": "t", "data": {"keys": ["challenge_mode"], "values": ["false"]}})";
    GameAppOptions o;
    o.profileDir = root / "profile";
    o.assetsDir = root / "assets";
    o.configDir = root / "config";
    o.remoteConfigPath = root / "remote.json";
    AppDriver::Boot(o);
    Advance(1.0);
    ASSERT_EQ(State()["state"], "SelectState") << "told to go straight into the level";
    o.remoteConfigPath.clear();
    AppDriver::Boot(o);
    Advance(1.0);
    EXPECT_EQ(State()["state"], "TapToStartState");
}

TEST_F(GameScenario, BadCommandsAnswerErrorsAndTheGameGoesOn) {
    WriteLevel("Level1", OneRopeLevel(0));
    Boot();
    Advance(0.2);
    for (const char* line : {R"({"cmd": "tap_rod", "rod": 7})", R"({"cmd": "click", "name": "NoSuchButton"})",
                             R"({"cmd": "tap_rod"})", "garbage"}) {
        json answer = DoLine(line);
        EXPECT_FALSE(answer["ok"].get<bool>()) << line;
    }
    // Numbers no integer can hold are answered as errors naming the field (converting them would be
    // undefined behaviour, which the sanitizer build turns into an abort).
    for (const char* line : {R"({"cmd": "tap_rod", "rod": 1e300})", R"({"cmd": "tap_rod", "rod": -1e300})",
                             R"({"cmd": "rod_point", "rod": 1e20})", R"({"cmd": "events", "since": 1e300})",
                             R"({"cmd": "events", "since": -1})", R"({"cmd": "tap_rod", "rod": 0.5})"}) {
        json answer = DoLine(line);
        EXPECT_FALSE(answer["ok"].get<bool>()) << line;
        EXPECT_NE(answer.value("error", "").find("bad arguments"), std::string::npos) << answer.dump();
    }
    EXPECT_EQ(State()["state"], "SelectState");
}

// The store as a player meets it: coins earned over a few levels buy a random rope skin with Open
// Now, it is equipped on the ropes on screen and the ropes of the next level wear it too; a restart
// keeps it.
TEST_F(GameScenario, CoinsFromLevelsBuyARopeSkinThatTheNextLevelsRopesWear) {
    for (int i = 0; i < 4; ++i) WriteLevel("Level" + std::to_string(i + 1), OneRopeLevel(i));
    fs::copy(fs::path(TWISTUP_ASSETS_DIR) / "catalogue", root / "assets" / "catalogue");
    std::ofstream(root / "remote.json")
        << R"({"tag": "t", "data": {"keys": ["opennow_rope"], "values": ["10"]}})";
    auto boot = [&] { AppDriver::Boot(apptest::ScenarioOptions(root, true)); };
    boot();
    Advance(0.5);
    // Pass levels until the price is covered.
    for (int level = 0; level < 3 && State()["coins"].get<double>() < 10.0; ++level) {
        if (State()["state"] == "TapToStartState") Do({{"cmd", "click"}, {"name", "TapToStartButton"}});
        Advance(0.5);
        Tap(0);
        Advance(0.6);
        Tap(1);
        Advance(5.0);
        Do({{"cmd", "click"}, {"name", "CoinButton"}});
        Advance(2.5);
    }
    ASSERT_GE(State()["coins"].get<double>(), 10.0);
    ASSERT_EQ(State()["state"], "TapToStartState");
    const double coins = State()["coins"].get<double>();

    Do({{"cmd", "click"}, {"name", "StoreButtonTapToStart"}});
    Advance(1.0);
    ASSERT_TRUE(UiShows("Store/Sheet/Body/Page_ROPES"));
    Do({{"cmd", "click"}, {"name", "OpenNowButton"}});
    Advance(0.1);
    EXPECT_EQ(State()["coins"].get<double>(), coins - 10.0) << "the price is taken once";
    json owned = json::parse(app().prefs().GetString("ROPE_LIST", ""));
    ASSERT_EQ(owned["ropeList"].size(), 2u) << "owned before the animation plays";
    const int bought = owned["ropeList"][1].get<int>();
    Advance(5.0);  // the hops, then the equip
    EXPECT_EQ(app().prefs().GetInt("ROPES", -1), bought);

    std::optional<InventoryItem> item;  // a copy: the store goes away with the restart below
    for (const InventoryItem& i : GameManager::Instance->Store->Pages[0].itemList)
        if (i.ItemID == bought) item = i;
    ASSERT_TRUE(item);
    // What a rope wears: a chain, or its tube's pattern.
    auto wears = [&](Rope& rope) {
        if (item->IsChain) return rope.mChainRenderer->enabled() && !rope.mExtrudedRenderer->enabled();
        return rope.mExtrudedRenderer->enabled() &&
               rope.mExtrudedRenderer->material.GetFloat(tu::skin::kPattern, -1) ==
                   item->RopeMaterial.GetFloat(tu::skin::kPattern) &&
               rope.mExtrudedRenderer->material.GetFloat(tu::skin::kGloss, -1) ==
                   item->RopeMaterial.GetFloat(tu::skin::kGloss);
    };
    LevelManager& levels = *GameManager::Instance->LevelManager;
    ASSERT_FALSE(levels.Ropes.empty());
    EXPECT_TRUE(wears(*levels.Ropes[0])) << "the rope on screen wears " << item->itemName;

    Do({{"cmd", "click"}, {"name", "CloseButton"}});
    Do({{"cmd", "click"}, {"name", "TapToStartButton"}});
    Advance(0.5);
    Tap(0);
    Advance(0.6);
    Tap(1);
    Advance(5.0);
    Do({{"cmd", "click"}, {"name", "CoinButton"}});
    Advance(2.5);
    ASSERT_FALSE(levels.Ropes.empty());
    EXPECT_TRUE(wears(*levels.Ropes[0])) << "the next level's rope wears it too";

    boot();
    Advance(0.5);
    LevelManager& again = *GameManager::Instance->LevelManager;
    ASSERT_FALSE(again.Ropes.empty());
    EXPECT_EQ(app().prefs().GetInt("ROPES", -1), bought);
    EXPECT_TRUE(wears(*again.Ropes[0])) << "and after a restart";
}

}  // namespace
