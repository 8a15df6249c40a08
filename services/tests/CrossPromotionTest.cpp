// The cross promotion in the real game scene, with the shipped clips: when it shows, the rotation, the
// reports of a view and of a tap, the tap memory across restarts, and a clip that cannot play.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analytics/Pangolin.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "platform/attribution/Attribution.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/OfflineAnalytics.h"
#include "scene/testing/OpenedLinks.h"
#include "scene/testing/TestLevels.h"
#include "services/CrossAdsManager.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Report {
    std::string type;
    int level;
    std::string promotionId;
};

class CrossPromotion : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tu::video::VideoDecoder::Available()) GTEST_SKIP() << "built without video decoding";
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        analytics.emplace("tu_cross_" + name);
        dir = fs::temp_directory_path() / ("tu_cross_" + std::to_string(::getpid()) + "_" + name);
        fs::create_directories(dir);
        tu::attribution::Attribution::Main().Open(dir);
    }
    void TearDown() override {
        session.reset();
        tu::attribution::Attribution::Main().Close();
        analytics.reset();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // The tap-to-start menu over level number `lastLevel + 1`, with these remote values.
    void Start(int lastLevel, scenetest::RemoteValues remote, fs::path promoDir = TWISTUP_ASSETS_DIR "/promo",
               std::vector<std::pair<std::string, int>> prefs = {}) {
        session.reset();
        scenetest::GameSessionOptions o;
        o.levelFiles = {
            {"Level1", scenetest::SnapshotLevelJson(0, 0, 0, {{-0.5f, 0, {0, -1}}, {0.5f, 0, {0, -1}}})}};
        o.remote = std::move(remote);
        o.promoDir = std::move(promoDir);
        o.prefs = std::move(prefs);
        o.prefs.push_back({"LastLevel", lastLevel});
        session.emplace(o);
        ASSERT_TRUE(session->AdvanceUntil([&] { return session->State() == "TapToStartState"; }, 3.0));
        session->AdvanceUntil([] { return false; }, 0.1);
    }
    CrossAdsManager& Manager() { return *session->game.gameManager->CrossAdsManager; }
    tu::GameObject& Content() { return *Manager().VideoContent; }
    tu::GameObject& Card() { return *Manager().VideoFrame; }
    tu::GameObject& Screen() { return Manager().gameObject(); }
    // The menu goes and comes back, as it does between levels.
    void ShowMenuAgain() {
        Screen().SetActive(false);
        Screen().SetActive(true);
    }
    // Frames, with a little real time for the decoder, until `done` (false after 10 s of real time).
    bool RunUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            session->engine->Advance(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool PictureShown() {
        return RunUntil([&] {
            tu::Image* video = Manager().VideoPlayer->targetImage.get();
            return Card().activeInHierarchy() && video && video->pixels && video->pixels->valid();
        });
    }
    // The promotion reports queued since the last call.
    std::vector<Report> Reports() {
        std::vector<Report> out;
        for (const auto& r : pangolin::Pangolin::QueuedSince(mSeen)) {
            json d = json::parse(r.data);
            const std::string type = d.value("type", "");
            if (type.rfind("cross_promotion", 0) != 0) continue;
            EXPECT_EQ(d.value("key_string1", ""), "promotion_id");
            out.push_back({type, d.value("level", 0), d.value("value_string1", "")});
        }
        mSeen = pangolin::Pangolin::QueuedTotal();
        return out;
    }
    // The tracker's records of the promotion links: kind and link.
    std::vector<std::pair<std::string, std::string>> Tracked() {
        std::vector<std::pair<std::string, std::string>> out;
        std::ifstream in(tu::attribution::Attribution::Main().RecordsFile());
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            if (j.contains("link")) out.emplace_back(j["kind"], j["link"]);
        }
        return out;
    }

    std::optional<scenetest::OfflineAnalytics> analytics;
    std::optional<scenetest::GameSession> session;
    fs::path dir;
    scenetest::OpenedLinks opened;
    size_t mSeen = 0;
};

TEST_F(CrossPromotion, TheDefaultConfigurationKeepsItHiddenAndSilent) {
    Start(4, {});
    session->AdvanceUntil([] { return false; }, 1.0);
    EXPECT_FALSE(Content().activeSelf());
    EXPECT_FALSE(Manager().VideoPlayer->isPlaying());
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Tracked().empty());
}

// Interval 3 shows it at level number 3 only; the creatives "TM_2,tm_1,missing" rotate as tm_2, tm_1
// (names match whatever their case, a name without a clip is skipped). Each view is reported once its
// first picture is on screen, never before; hiding it for a panel and showing it again is no new view.
TEST_F(CrossPromotion, ShowsTheRotationAtItsLevelsAndReportsEachViewOnce) {
    const scenetest::RemoteValues remote = {{"cross_promotion_active", "true"},
                                            {"cross_promotion_level_interval", "3"},
                                            {"cross_promotion_creatives", "TM_2,tm_1,missing"}};
    for (int lastLevel : {1, 3}) {
        SCOPED_TRACE(lastLevel);
        Start(lastLevel, remote);
        ShowMenuAgain();
        session->AdvanceUntil([] { return false; }, 0.5);
        EXPECT_FALSE(Content().activeSelf()) << "level number " << lastLevel + 1;
        EXPECT_FALSE(Manager().VideoPlayer->isPlaying());
    }
    Reports();

    Start(2, remote);
    ASSERT_EQ(Manager().CurrentClips().size(), 2u);
    const char* rotation[] = {"tm_2", "tm_1", "tm_2"};
    for (int i = 0; i < 3; ++i) {
        const char* expected = rotation[i];
        SCOPED_TRACE(expected);
        if (i > 0) ShowMenuAgain();  // the first showing is the menu's own at the start
        EXPECT_EQ(Manager().LastShowedClipID(), expected);
        EXPECT_TRUE(Content().activeSelf());
        ASSERT_TRUE(PictureShown());
        auto reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].type, "cross_promotion_impression");
        EXPECT_EQ(reports[0].level, 3);
        EXPECT_EQ(reports[0].promotionId, expected);
    }
    auto tracked = Tracked();
    ASSERT_EQ(tracked.size(), 3u);
    for (const auto& [kind, link] : tracked) {
        EXPECT_EQ(kind, "impression");
        EXPECT_EQ(link, Manager().ImpressionLink);
    }

    Manager().Hide();
    EXPECT_FALSE(Content().activeSelf());
    EXPECT_FALSE(Manager().VideoPlayer->isPlaying());
    Manager().Show();
    EXPECT_TRUE(Content().activeSelf());
    EXPECT_FALSE(Card().activeSelf()) << "an empty card before the first picture";
    ASSERT_TRUE(PictureShown());
    EXPECT_EQ(Manager().LastShowedClipID(), "tm_2");
    EXPECT_TRUE(Reports().empty()) << "showing it again after a panel is no new view";
}

// A tap reports the click, tells the tracker and opens the store page. With show-after-click off it
// hides the promotion from then on, across a restart, until the remote flag is on again.
TEST_F(CrossPromotion, ATapReportsAndOpensTheStoreAndCanHideItForGood) {
    scenetest::RemoteValues remote = {{"cross_promotion_active", "true"},
                                      {"cross_promotion_show_after_click", "false"}};
    Start(4, remote);
    ASSERT_TRUE(PictureShown());
    Reports();
    Card().GetComponent<tu::Button>()->onClick.Invoke();
    auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].type, "cross_promotion_clicked");
    EXPECT_EQ(reports[0].promotionId, "tm_1");
    EXPECT_EQ(reports[0].level, 5);
    EXPECT_EQ(opened.links, std::vector<std::string>{Manager().StoreLink});
    ASSERT_FALSE(Tracked().empty());
    EXPECT_EQ(Tracked().back(), std::make_pair(std::string("click"), Manager().ClickLink));
    ShowMenuAgain();
    EXPECT_FALSE(Content().activeSelf());
    EXPECT_EQ(session->store.GetInt(CrossAdsManager::SHOW_STRING, 0), 1);

    struct Case {
        const char* showAfterClick;
        bool shown;
    };
    for (Case c : {Case{"false", false}, Case{"true", true}}) {
        SCOPED_TRACE(c.showAfterClick);
        remote[1].second = c.showAfterClick;
        Start(4, remote, TWISTUP_ASSETS_DIR "/promo", {{CrossAdsManager::SHOW_STRING, 1}});
        ShowMenuAgain();
        EXPECT_EQ(Content().activeSelf(), c.shown);
        if (c.shown) EXPECT_TRUE(PictureShown());
    }
}

// A creative the game does not ship (a typo in the configuration, or no promotion folder at all), or a
// store page the URL opener would refuse, leaves nothing to play or to open: the view stays hidden, one
// log line says why, and no view is counted anywhere.
TEST_F(CrossPromotion, NothingToPlayOrToOpenKeepsItHiddenWithOneLogLine) {
    const fs::path shipped = fs::path(TWISTUP_ASSETS_DIR) / "promo";
    fs::create_directories(dir / "unsafe");
    fs::copy_file(shipped / "tm_1.mp4", dir / "unsafe" / "tm_1.mp4");
    std::ofstream(dir / "unsafe" / "promotion.json")
        << R"json({"impression_link": "https://t.example/i/abcdefg",
        "click_link": "https://t.example/c/abcdefg", "store_link": "javascript:alert(1)"})json";
    struct Case {
        const char* name;
        const char* creatives;
        fs::path folder;
        const char* logged;
    };
    for (const Case& c : {Case{"not shipped", "tm_9", shipped, "cross_promotion_creatives"},
                          Case{"no folder", "tm_1", dir / "nowhere", "cross_promotion_creatives"},
                          Case{"unsafe store page", "tm_1", dir / "unsafe", "store_link"}}) {
        SCOPED_TRACE(c.name);
        tu::LogCapture log;
        Start(4, {{"cross_promotion_active", "true"}, {"cross_promotion_creatives", c.creatives}}, c.folder);
        ShowMenuAgain();
        session->AdvanceUntil([] { return false; }, 0.5);
        EXPECT_TRUE(Manager().CurrentClips().empty());
        EXPECT_FALSE(Content().activeSelf());
        EXPECT_FALSE(Manager().VideoPlayer->isPlaying());
        EXPECT_EQ(log.Count(c.logged), 1u);
        EXPECT_TRUE(Reports().empty());
        EXPECT_TRUE(Tracked().empty());
    }
}

// A clip that is cut short, or gone by the time it is played, hides the whole view with one log line
// and counts no view; it leaves the rotation, so the next showing plays the next clip, silently.
TEST_F(CrossPromotion, AClipThatCannotPlayHidesItWithOneLogLine) {
    const fs::path shipped = fs::path(TWISTUP_ASSETS_DIR) / "promo";
    std::ifstream in(shipped / "tm_1.mp4", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 20000u);
    for (const char* folder : {"cut", "gone"}) {
        fs::create_directories(dir / folder);
        for (const char* file : {"tm_2.mp4", "promotion.json"})
            fs::copy_file(shipped / file, dir / folder / file);
    }
    std::ofstream(dir / "cut" / "tm_1.mp4", std::ios::binary) << bytes.substr(0, 20000);
    std::ofstream(dir / "gone" / "tm_1.mp4", std::ios::binary) << bytes;
    struct Case {
        const char* name;
        fs::path folder;
        bool removeFirst;
    };
    for (const Case& c :
         {Case{"cut short", dir / "cut", false}, Case{"removed after start", dir / "gone", true}}) {
        SCOPED_TRACE(c.name);
        tu::LogCapture log;
        Start(4, {{"cross_promotion_active", "true"}, {"cross_promotion_creatives", "tm_1,tm_2"}}, c.folder);
        if (c.removeFirst) {
            fs::remove(c.folder / "tm_1.mp4");
            ShowMenuAgain();  // tm_2
            ASSERT_TRUE(PictureShown());
            ShowMenuAgain();  // tm_1, gone
        }
        EXPECT_EQ(Manager().LastShowedClipID(), "tm_1");
        Reports();
        ASSERT_TRUE(RunUntil([&] { return !Content().activeSelf(); }));
        session->AdvanceUntil([] { return false; }, 0.5);
        EXPECT_FALSE(Content().activeSelf());
        EXPECT_FALSE(Card().activeSelf());
        EXPECT_EQ(log.Count("\"tm_1\""), 1u);
        EXPECT_TRUE(Reports().empty());
        for (int i = 0; i < 2; ++i) {
            ShowMenuAgain();
            EXPECT_EQ(Manager().LastShowedClipID(), "tm_2");
            ASSERT_TRUE(PictureShown());
        }
        EXPECT_EQ(log.Count("\"tm_1\""), 1u);
        EXPECT_EQ(Reports().size(), 2u);
    }
}

}  // namespace
