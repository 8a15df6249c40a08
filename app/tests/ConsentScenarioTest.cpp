// Tracking consent through the real application: a planned consent screen, the copy of the prompt, the
// platform's dialog, and the answer on the analytics records of that run and of the next one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "analytics/RemoteConfig.h"
#include "app/testing/AppDriver.h"
#include "platform/prefs/PreferenceStore.h"
#include "scene/testing/TestLevels.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class ConsentScenario : public ::testing::Test, protected apptest::AppDriver {
protected:
    void SetUp() override {
        root = apptest::ScenarioRoot("twistup-consent");
        fs::create_directories(root / "assets" / "levels");
        fs::create_directories(root / "config");
        for (int id = 0; id < 5; ++id)
            std::ofstream(root / "assets" / "levels" / ("Level" + std::to_string(id + 1) + ".json"))
                << scenetest::SnapshotLevelJson(id, 0, 0, {{-0.35f, 0.0f, {0}}, {0.35f, 0.0f, {0}}}).dump();
        // Plan 1 of the game shows its first screen at level 3.
        std::ofstream(root / "remote.json")
            << R"({"tag": "t", "data": {"keys": ["idfa_consent_active", "idfa_order_new"], "values": ["true", "1"]}})";
        apptest::WritePreferences(
            root / "profile", {{"LastLevel", 2}, {"KnodeTutorial", 1}, {"LockTutorial", 1}, {"RATE_US", 1}},
            {{"COIN", 0}});
    }
    void TearDown() override {
        Shutdown();
        fs::remove_all(root);
    }
    void Boot() {
        Shutdown();
        pangolin::RemoteConfig::GetInstance().Clear();
        AppDriver::Boot(apptest::ScenarioOptions(root, true));
        Advance(1.5);
    }
    // Clicks the shown button whose path ends in `suffix`; false when there is none.
    bool ClickIfShown(const std::string& suffix) {
        const json e = Ui(suffix);
        if (e.is_null() || !e.contains("interactable")) return false;
        Click(e["path"].get<std::string>());
        return true;
    }
    std::vector<json> Events(const std::string& type) { return AppDriver::Events(type); }

    fs::path root;
};

TEST_F(ConsentScenario, TheAnswerIsKeptAndCarriedOnEveryRecordAfterARestart) {
    Boot();
    std::vector<json> shown = Events("idfa_consent_shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["value_string1"], "wall_of_text");
    EXPECT_EQ(shown[0]["consent_status"], "NotDetermined");

    ASSERT_TRUE(ClickIfShown("wall_of_text/Card/Accept"));
    Advance(0.5);
    ASSERT_TRUE(ClickIfShown("apple/Alert/AlertAllow"));
    Advance(0.5);
    ASSERT_TRUE(ClickIfShown("TrackingAllow")) << "the platform's dialog follows the copy";
    Advance(0.5);
    EXPECT_FALSE(ClickIfShown("TrackingAllow")) << "answered: the dialog is gone";
    ASSERT_TRUE(ClickIfShown("TapToStartButton"));
    Advance(1.0);
    std::vector<json> started = Events("level_started");
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back()["consent_status"], "Authorized");
    EXPECT_EQ(app().prefs().GetInt("IDFA", 0), 1);

    EXPECT_TRUE(fs::exists(root / "profile" / "tracking.json"));

    // The next run: nothing asks again, and the records carry the kept answer from the start.
    Boot();
    EXPECT_TRUE(Events("idfa_consent_shown").empty());
    EXPECT_FALSE(ClickIfShown("TrackingAllow"));
    EXPECT_FALSE(ClickIfShown("Card/Accept"));
    ASSERT_TRUE(ClickIfShown("TapToStartButton"));
    Advance(1.0);
    started = Events("level_started");
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back()["consent_status"], "Authorized");
}

}  // namespace
