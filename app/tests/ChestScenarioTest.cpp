// Chest mode through the automation interface on the headless game: a level passed with a full chest
// bar opens the chest room, its key opens a chest, a watched video gives the next key, and leaving
// goes on to the level's end. And the one-time coin claim, paid once across restarts of the app.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "analytics/RemoteConfig.h"
#include "app/testing/AppDriver.h"
#include "game/BoardFraming.h"
#include "game/LevelManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/Rod.h"
#include "scene/testing/TestLevels.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class ChestScenario : public ::testing::Test, protected apptest::AppDriver {
protected:
    void SetUp() override {
        root = apptest::ScenarioRoot("twistup-chest");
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
        Shutdown();
        pangolin::RemoteConfig::GetInstance().Clear();
        fs::remove_all(root);
    }
    void Save(const std::string& preferences) {
        std::ofstream(root / "profile" / "preferences.json") << preferences;
    }
    void Boot() {
        Shutdown();
        pangolin::RemoteConfig::GetInstance().Clear();
        AppDriver::Boot(apptest::ScenarioOptions(root, /*withRemote=*/true));
    }

    fs::path root;
};

// The chest bar stands at the right edge of the play screen (not on the tutorials' levels): the
// shipped levels' rods stay left of it and of its key, so no rod top (where the rings stack and the
// finger taps) hides behind the bar.
TEST_F(ChestScenario, TheShippedLevelsRodsStayClearOfTheChestBar) {
    int withBar = 0;
    for (int level = 1; level <= 16; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Save(R"({"format": 1, "ints": {"LastLevel": )" + std::to_string(level - 1) +
             R"(}, "floats": {}, "strings": {}})");
        Shutdown();
        pangolin::RemoteConfig::GetInstance().Clear();
        GameAppOptions o = apptest::ScenarioOptions(root, /*withRemote=*/true);
        o.assetsDir = TWISTUP_ASSETS_DIR;
        AppDriver::Boot(o);
        Advance(1.0);
        if (State()["state"] == "TapToStartState") Click("TapToStartButton");
        Advance(1.5);  // the camera glides to the level's viewpoint
        ASSERT_EQ(State()["state"], "SelectState");
        tu::GameObject* trough = app().engine().scene().Find("Game/Canvas/ChestBar/Trough");
        tu::GameObject* disc = app().engine().scene().Find("Game/Canvas/ChestBar/Trough/KeyDisc");
        if (!trough || !trough->activeInHierarchy()) continue;
        ++withBar;
        float barLeft = trough->GetComponent<tu::RectTransform>()->ScreenRect().min.x;
        if (disc) barLeft = std::min(barLeft, disc->GetComponent<tu::RectTransform>()->ScreenRect().min.x);
        tu::Camera& camera = *app().game().camera;
        const RodShape shape;
        float rightmost = 0.0f;
        for (const auto& rod : app().game().levelManager->Rods) {
            if (!rod || !rod->gameObject().activeInHierarchy()) continue;
            const glm::vec3 base = rod->transform().position();
            for (float y : {0.0f, shape.top})
                for (float dx : {-shape.radius, shape.radius})
                    rightmost =
                        std::max(rightmost, camera.WorldToScreenPoint(base + glm::vec3(dx, y, 0.0f)).x);
        }
        EXPECT_LT(rightmost, barLeft) << "a rod reaches under the chest bar";
    }
    EXPECT_GE(withBar, 12) << "the chest bar hardly showed";
}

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
    EXPECT_EQ(app().prefs().GetInt("CHEST_EXPERIENCE", -1), 0);
    EXPECT_EQ(app().prefs().GetInt("BAR_SIZE", 0), 1);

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
        EXPECT_EQ(app().prefs().GetInt("CLAIM_COIN", 0), 1);
    }
}

}  // namespace
