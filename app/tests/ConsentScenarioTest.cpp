// Tracking consent through the real application: a planned consent screen, the copy of the prompt, the
// platform's dialog, and the answer on the analytics records of that run and of the next one.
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

class ConsentScenario : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("twistup-consent-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "levels");
        fs::create_directories(root / "config");
        fs::create_directories(root / "profile");
        for (int id = 0; id < 5; ++id)
            std::ofstream(root / "assets" / "levels" / ("Level" + std::to_string(id + 1) + ".json"))
                << scenetest::SnapshotLevelJson(id, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}}).dump();
        // Plan 1 of the game shows its first screen at level 3.
        std::ofstream(root / "remote.json")
            << R"({"tag": "t", "data": {"keys": ["idfa_consent_active", "idfa_order_new"], "values": ["true", "1"]}})";
        std::ofstream(root / "profile" / "preferences.json")
            << R"({"format": 1, "ints": {"LastLevel": 2, "KnodeTutorial": 1, "LockTutorial": 1, "RATE_US": 1},
                  "floats": {"COIN": 0}, "strings": {}})";
    }
    void TearDown() override {
        automation.reset();
        app.reset();
        fs::remove_all(root);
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
        Advance(1.5);
    }
    json Do(const json& command) {
        json answer = json::parse(automation->HandleLine(command.dump()));
        EXPECT_TRUE(answer.value("ok", false)) << command.dump() << " -> " << answer.dump();
        return answer;
    }
    void Advance(double s) { Do({{"cmd", "advance"}, {"seconds", s}}); }
    // The active button whose path ends in `suffix`, clicked; false when there is none.
    bool Click(const std::string& suffix) {
        const json state = Do({{"cmd", "state"}});
        for (const json& e : state["ui"]) {
            const std::string path = e["path"];
            if (path.size() >= suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                e.contains("interactable")) {
                Do({{"cmd", "click"}, {"name", path}});
                return true;
            }
        }
        return false;
    }
    // Every queued event of this type, oldest first.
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

TEST_F(ConsentScenario, TheAnswerIsKeptAndCarriedOnEveryRecordAfterARestart) {
    Boot();
    std::vector<json> shown = Events("idfa_consent_shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["value_string1"], "wall_of_text");
    EXPECT_EQ(shown[0]["consent_status"], "NotDetermined");

    ASSERT_TRUE(Click("wall_of_text/Card/Accept"));
    Advance(0.5);
    ASSERT_TRUE(Click("apple/Alert/AlertAllow"));
    Advance(0.5);
    ASSERT_TRUE(Click("TrackingAllow")) << "the platform's dialog follows the copy";
    Advance(0.5);
    EXPECT_FALSE(Click("TrackingAllow")) << "answered: the dialog is gone";
    ASSERT_TRUE(Click("TapToStartButton"));
    Advance(1.0);
    std::vector<json> started = Events("level_started");
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back()["consent_status"], "Authorized");
    EXPECT_EQ(app->prefs().GetInt("IDFA", 0), 1);

    EXPECT_TRUE(fs::exists(root / "profile" / "tracking.json"));

    // The next run: nothing asks again, and the records carry the kept answer from the start.
    Boot();
    EXPECT_TRUE(Events("idfa_consent_shown").empty());
    EXPECT_FALSE(Click("TrackingAllow"));
    EXPECT_FALSE(Click("Card/Accept"));
    ASSERT_TRUE(Click("TapToStartButton"));
    Advance(1.0);
    started = Events("level_started");
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back()["consent_status"], "Authorized");
}

}  // namespace
