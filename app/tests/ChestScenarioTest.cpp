// Chest mode through the automation interface on the headless game: a level passed with a full chest
// bar opens the chest room, its key opens a chest, a watched video gives the next key, and leaving
// goes on to the level's end. And the one-time coin claim, paid once across restarts of the app.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "analytics/RemoteConfig.h"
#include "app/Automation.h"
#include "app/GameApp.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "scene/testing/TestLevels.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class ChestScenario : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("twistup-chest-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "levels");
        fs::create_directories(root / "config");
        fs::create_directories(root / "profile");
        for (int id = 0; id < 5; ++id)
            std::ofstream(root / "assets" / "levels" / ("Level" + std::to_string(id + 1) + ".json"))
                << scenetest::SnapshotLevelJson(id, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}}).dump();
        json remote = {
            {"tag", "chest"},
            {"data",
             {{"keys", {"chest_mode", "bar_size", "first_chest_probability", "rest_of_chest_probability"}},
              {"values", {"true", "3", "0,0", "0,0"}}}}};
        std::ofstream(root / "remote.json") << remote.dump();
    }
    void TearDown() override {
        automation.reset();
        app.reset();
        pangolin::RemoteConfig::GetInstance().Clear();
        fs::remove_all(root);
    }
    void Save(const std::string& preferences) {
        std::ofstream(root / "profile" / "preferences.json") << preferences;
    }
    void Boot() {
        automation.reset();
        app.reset();
        pangolin::RemoteConfig::GetInstance().Clear();
        GameAppOptions o;
        o.profileDir = root / "profile";
        o.assetsDir = root / "assets";
        o.configDir = root / "config";
        o.remoteConfigPath = root / "remote.json";
        o.keepReadOut = true;
        app = std::make_unique<GameApp>(o);
        automation = std::make_unique<tu::Automation>();
        automation->Register("advance", [this](const json& c) {
            app->engine().Advance(c.at("seconds").get<double>());
            return json::object();
        });
        app->RegisterAutomation(*automation);
    }
    json Do(const json& command) {
        json answer = json::parse(automation->HandleLine(command.dump()));
        EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
        return answer;
    }
    void Advance(double s) { Do({{"cmd", "advance"}, {"seconds", s}}); }
    json State() { return Do({{"cmd", "state"}}); }
    void Click(const std::string& name) { Do({{"cmd", "click"}, {"name", name}}); }
    template <typename F>
    bool AdvanceUntil(F done, double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            if (done()) return true;
            Advance(0.25);
        }
        return done();
    }
    json Ui(const std::string& name) {
        const json state = State();
        for (const json& e : state["ui"]) {
            const std::string path = e["path"];
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
                return e;
        }
        return nullptr;
    }
    std::vector<json> Events(const std::string& type) {
        std::vector<json> out;
        const json answer = Do({{"cmd", "events"}, {"since", 0}});
        for (const json& e : answer["events"])
            if (e["data"].value("type", "") == type) out.push_back(e["data"]);
        return out;
    }

    fs::path root;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<tu::Automation> automation;
};

TEST_F(ChestScenario, APassWithAFullBarOpensTheRoomAndItsKeysPay) {
    Save(R"({"format": 1, "ints": {"LastLevel": 2}, "floats": {"COIN": 50}, "strings": {}})");
    Boot();
    Do({{"cmd", "ads"}, {"fill", 1.0}});
    Advance(1.0);
    ASSERT_EQ(State()["state"], "TapToStartState");
    EXPECT_TRUE(Ui("ChestBar/Trough").is_null()) << "the chest bar shows on the menu";
    Click("TapToStartButton");
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "SelectState"; }, 3));
    Do({{"cmd", "tap_rod"}, {"rod", 0}});
    Advance(0.7);
    Do({{"cmd", "tap_rod"}, {"rod", 1}});
    // One rope, 3 points: the bar of 3 is full and the room opens instead of the level-end panel.
    ASSERT_TRUE(AdvanceUntil([&] { return State()["state"] == "ChestState"; }, 6));
    EXPECT_TRUE(Ui("CoinButton").is_null());
    EXPECT_EQ(Events("chest_room_shown").size(), 1u);
    EXPECT_EQ(app->prefs().GetInt("CHEST_EXPERIENCE", -1), 0);
    EXPECT_EQ(app->prefs().GetInt("BAR_SIZE", 0), 1);

    Advance(1.0);
    Click("Chest0");
    Advance(0.5);
    EXPECT_EQ(State()["coins"], 50 + 8);
    EXPECT_EQ(Ui("Prize0/CoinText").value("text", ""), "8");
    ASSERT_EQ(Events("first_chest_opened").size(), 1u);
    // The spent key leaves the other chests shut.
    EXPECT_FALSE(Ui("Chest1").value("interactable", true));

    ASSERT_TRUE(AdvanceUntil([&] { return Ui("GetKeyButton").value("interactable", false); }, 10));
    Click("GetKeyButton");
    Advance(0.2);
    ASSERT_EQ(State()["ads"]["showing"], "rewarded");
    Advance(15.2);
    Click("AdCloseButton");
    Advance(0.5);
    ASSERT_TRUE(Ui("Chest1").value("interactable", false)) << "a watched video gives a key";
    Click("Chest1");
    Advance(0.5);
    EXPECT_EQ(State()["coins"], 50 + 8 + 15);
    EXPECT_EQ(Events("rw_second_chest_opened").size(), 1u);

    // Leaving after two chests: the third is reported skipped and the level's end shows at once.
    Click("NoThanksButton");
    Advance(0.5);
    EXPECT_EQ(State()["state"], "GameOverState");
    EXPECT_EQ(Events("third_chest_skipped").size(), 1u);
    ASSERT_TRUE(AdvanceUntil([&] { return !Ui("CoinButton").is_null(); }, 3)) << "no level-end panel";
}

TEST_F(ChestScenario, TheCoinClaimPaysOnceAcrossRestarts) {
    Save(R"({"format": 1, "ints": {"LastLevel": 60}, "floats": {"COIN": 100}, "strings": {}})");
    // Closed without claiming: offered again on the next start, nothing paid yet.
    Boot();
    Advance(1.0);
    ASSERT_FALSE(Ui("ClaimCoinButton").is_null()) << "no claim past level 50";
    EXPECT_EQ(Ui("ClaimCoinPanel/Card/CoinText").value("text", ""), "2000");
    Boot();
    Advance(1.0);
    ASSERT_FALSE(Ui("ClaimCoinButton").is_null());
    EXPECT_EQ(State()["coins"], 100);

    Click("ClaimCoinButton");
    Advance(0.5);
    EXPECT_EQ(State()["coins"], 2100);
    EXPECT_TRUE(Ui("ClaimCoinButton").is_null());
    for (int run = 0; run < 2; ++run) {
        Boot();
        Advance(1.0);
        EXPECT_TRUE(Ui("ClaimCoinButton").is_null()) << "offered again after it was claimed";
        EXPECT_EQ(State()["coins"], 2100);
        EXPECT_EQ(app->prefs().GetInt("CLAIM_COIN", 0), 1);
    }
}

}  // namespace
