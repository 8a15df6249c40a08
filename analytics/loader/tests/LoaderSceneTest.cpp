// The loader scene in a real frame loop, against a real service on 127.0.0.1: the open answer decides
// between the game at once, the consent screen and the force-update stop; no answer in five seconds of
// game time starts the game on what was saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "analytics/AdConfig.h"
#include "analytics/PangolinCore.h"
#include "analytics/RemoteConfig.h"
#include "analytics/loader/ConsentScreen.h"
#include "analytics/loader/EnginePangolinClock.h"
#include "analytics/loader/ForceUpdateScreen.h"
#include "analytics/loader/LoaderController.h"
#include "analytics/loader/LoaderScene.h"
#include "analytics/loader/LoadingIndicator.h"
#include "analytics/loader/tests/LoaderTestHelpers.h"
#include "analytics/tests/ReportServer.h"
#include "platform/fs/Files.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Image.h"

namespace pangolin::loader::testing {
namespace {

using nlohmann::json;
using pangolin::testing::ReportServer;

// Runs the loader controller, PangolinCore and the HTTP client together against a local
// ReportServer. Two kinds of time are kept apart: Pump runs frames with no game time while real
// network answers arrive, and Advance moves game time, which drives the five-second wait. A test
// sets the server's answer first, then calls Start, which creates the client and loads the loader
// scene. The loadGame callback notes the count, the time and the config in force, then swaps in a
// scene holding GameRoot, which is how GameShown recognises the game.
constexpr const char* kGameId = "loader-game";
constexpr const char* kSecret = "loader-s3cret";
// Same key as in the service's config but another value, so the value of "k" at game start tells
// which copy was in use.
constexpr const char* kSavedConfig = R"({"tag": "SAVED", "data": {"keys": ["k"], "values": ["from_file"]}})";

// A complete answer that asks for no consent. The config travels as a string holding JSON, hence
// dump(), and its keys and values are parallel lists.
json Answer(json extra = json::object()) {
    json config = {{"tag", "FRESH"}, {"data", {{"keys", {"k"}}, {"values", {"from_service"}}}}};
    json a = {{"user_id", "user-42"},
              {"consent_required", false},
              {"remote_config_json", config.dump()},
              {"hash", "h1"}};
    // Replaces whole top-level fields and does not merge nested ones, so a test passing an object
    // must pass all of it.
    a.update(extra);
    return a;
}

json ConsentAnswer() {
    return Answer({{"consent_required", true},
                   {"gdpr_body_text", "TwistUp 3D uses your data to improve the game and show relevant ads."},
                   {"gdpr_option_1", "Personalised ads"},
                   {"gdpr_option_2", "Analytics"},
                   {"gdpr_option_3", "Privacy policy"},
                   {"gdpr_option_1_data", {{"link", "https://example.com/ads"}}},
                   {"gdpr_option_2_data", {{"link", "https://example.com/analytics"}}},
                   {"gdpr_option_3_data", {{"link", "https://example.com/privacy"}}}});
}

class LoaderSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test programs running side by side out of each other's
        // profile folder.
        profile = std::filesystem::temp_directory_path() /
                  ("tu_loader_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(profile);
        std::filesystem::create_directories(profile);
        // Written before Start creates the client, which is what makes it the saved copy the
        // client can fall back on.
        tu::files::WriteAtomic(profile / PangolinCore::kRemoteConfigFile, kSavedConfig);
        // RemoteConfig is a singleton that outlives a test; a value left from the previous case
        // could otherwise pass for this one's.
        RemoteConfig::GetInstance().Clear();
        AdConfig::Init({});
        // A stalled open answer outlasts the five-second wait, which runs on game time in a few
        // milliseconds of real time; the transport gives up only after that.
        server = std::make_unique<ReportServer>(kGameId, kSecret, /*stallSeconds=*/2.5);
        tu::net::HttpOptions o;
        o.connectTimeoutSeconds = 2.0;
        o.totalTimeoutSeconds = 2.0;
        o.workerCount = 2;
        http = std::make_unique<tu::net::HttpClient>(o);
        engine = std::make_unique<tu::Engine>();
        clock = std::make_unique<EnginePangolinClock>(engine->clock(), 1'700'000'000'000);
        // Finished network answers are handed out first, then the client updates, so it works on
        // them in the same frame. core is looked up on each call because it does not exist before
        // Start, nor in the test without a client.
        engine->AddHook(tu::Engine::Phase::Delivery, [this] {
            http->Deliver();
            if (core) core->Update();
        });
        gameLoads = 0;
        frameRates.clear();
        launches.runs.clear();
    }
    void TearDown() override {
        // The loader scene goes before the client it is subscribed to, as in the app.
        if (engine) engine->LoadScene(nullptr);
        // The client was built with references to the clock and the HTTP client, so it goes before
        // http and before the engine whose clock is wrapped.
        core.reset();
        http.reset();
        engine.reset();
        server.reset();
        std::filesystem::remove_all(profile);
    }
    // Lets a table test give each row a new server, profile, client and engine inside a single
    // test.
    void Fresh() {
        TearDown();
        SetUp();
    }

    // Call it after SetOpenAnswer. With online false the client gets no server URL although the
    // server runs, so a test can check that no open request reached it. With withClient false the
    // context's core is null.
    void Start(bool withClient = true, bool online = true) {
        if (withClient) {
            PangolinCoreSettings s;
            s.profileDir = profile;
            s.host = online ? server->Url() : "";
            s.gameId = kGameId;
            s.gameSecret = kSecret;
            // The force-update test depends on this version: its answer demands at least 1.4.1.
            s.device.appVersion = "1.4.0";
            s.device.buildNumber = "77";
            s.keepJournal = true;
            core = std::make_unique<PangolinCore>(s, *clock, *http);
        }
        LoaderSceneContext ctx;
        ctx.core = core.get();
        ctx.urls = &opener;
        ctx.setTargetFrameRate = [this](int fps) { frameRates.push_back(fps); };
        // Time and config are recorded before the scene swap, so they show what the game would
        // find as it starts. The counter exposes a second start.
        ctx.loadGame = [this] {
            ++gameLoads;
            loadGameTime = engine->clock().time();
            configAtLoad = RemoteConfig::GetInstance().Get("k", "");
            engine->LoadScene([](tu::Scene& s) { s.CreateObject("GameRoot"); });
        };
        // ctx is captured by value because it is local to Start. refs is filled during this call
        // and points into the loader scene, so tests read it before the game scene takes over.
        engine->LoadScene([this, ctx](tu::Scene& s) { refs = BuildLoaderScene(s, ctx); });
    }

    // Frames without game time passing until `done` holds; network answers take real time.
    template <class Pred>
    bool Pump(Pred done, double realSeconds = 5) {
        // The deadline uses real time, since game time stands still in this loop.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        // The condition is tested before the deadline and before any frame, so one that already
        // holds succeeds without running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // A zero step keeps the loader's five-second wait from running out, however slow the
            // machine is.
            engine->Frame(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool GameShown() const { return engine->scene().Find("GameRoot") != nullptr; }
    bool Active(tu::GameObject* o) const { return o && o->activeInHierarchy(); }
    bool Active(tu::Component* c) const { return c && c->gameObject().activeInHierarchy(); }
    // Reads the client's queue from its start and keeps the records for one path, in queue order.
    // It needs a live core.
    std::vector<json> Queued(const std::string& url) const {
        std::vector<json> out;
        for (const auto& q : core->QueuedSince(0))
            if (q.url == url) out.push_back(json::parse(q.data));
        return out;
    }

    std::filesystem::path profile;
    std::unique_ptr<ReportServer> server;
    std::unique_ptr<tu::net::HttpClient> http;
    std::unique_ptr<tu::Engine> engine;
    std::unique_ptr<EnginePangolinClock> clock;
    std::unique_ptr<PangolinCore> core;
    LoaderSceneRefs refs;
    LaunchRecorder launches;
    tu::UrlOpener opener{launches.Launcher()};
    int gameLoads = 0;
    // Starts at -1 so that a missing load can't be mistaken for a load at time zero.
    double loadGameTime = -1;
    std::string configAtLoad;
    std::vector<int> frameRates;
};

TEST_F(LoaderSceneTest, AnAnswerWithoutConsentGoesToTheGameAtOnce) {
    // online comes last with a default, so just the offline row has to name it. Failed and empty
    // answers are expected to start the game on the saved config.
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* config;  // what the game scene finds when it is built
        bool online = true;
    } cases[] = {
        {"200 with a full answer", 200, Answer().dump(), "from_service"},
        {"204 without a cached answer", 204, "", "from_file"},
        {"500", 500, "", "from_file"},
        {"a garbage body", 200, "<html>oops", "from_file"},
        {"offline: no host set", 200, Answer().dump(), "from_file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        server->SetOpenAnswer(c.status, c.body);
        Start(true, c.online);
        // Before the first frame: the loader screen, nothing else.
        EXPECT_TRUE(Active(refs.controller->loaderScreen.get()));
        EXPECT_EQ(refs.controller->loaderScreen->Find("Logo")->GetComponent<tu::Text>()->text, "TwistUp 3D");
        EXPECT_TRUE(Active(refs.indicator));
        EXPECT_FALSE(Active(refs.consent));
        EXPECT_FALSE(Active(refs.forceUpdate));
        ASSERT_TRUE(Pump([&] { return GameShown(); }));
        EXPECT_EQ(gameLoads, 1);
        EXPECT_EQ(frameRates, std::vector<int>{60});
        // An exact comparison works here because the frames run by Pump add nothing to the clock.
        EXPECT_EQ(loadGameTime, 0.0) << "no game time passes waiting for an answer that came";
        EXPECT_EQ(configAtLoad, c.config);
        EXPECT_EQ(server->Opens().size(), c.online ? 1u : 0u);
        EXPECT_TRUE(Queued(PangolinCore::kConsentPath).empty());
        // Two more seconds of game time would bring out a second start from a leftover timer or
        // callback.
        engine->Advance(2);
        EXPECT_EQ(gameLoads, 1);
    }
}

TEST_F(LoaderSceneTest, ConsentScreenThenTheConsentRecordThenTheGame) {
    // Set before Start, because the client sends its open request without further prompting.
    server->SetOpenAnswer(200, ConsentAnswer().dump());
    Start();
    ASSERT_TRUE(Pump([&] { return Active(refs.consent); }));
    EXPECT_FALSE(Active(refs.controller->loaderScreen.get()));
    EXPECT_FALSE(Active(refs.forceUpdate));
    ConsentScreen& consent = *refs.consent;
    ASSERT_EQ(consent.pageCount(), 4);
    EXPECT_EQ(consent.PageText(0)->text,
              "TwistUp 3D uses your data to improve the game and show relevant ads.");
    EXPECT_EQ(OwnText(*consent.OptionButton(2)), "Privacy policy");

    // Page buttons, then a link through the opener.
    consent.OptionButton(0)->Click();
    EXPECT_EQ(consent.currentPage(), 1);
    EXPECT_EQ(consent.PageTitle(1)->text, "Personalised ads");
    consent.LinkButton(1)->Click();
    ASSERT_EQ(launches.runs.size(), 1u);
    EXPECT_EQ(launches.runs[0], (std::vector<std::string>{"xdg-open", "https://example.com/ads"}));
    consent.BackButton(1)->Click();
    EXPECT_EQ(consent.currentPage(), 0);

    // The screen waits for the player however long that takes.
    engine->Advance(30);
    EXPECT_EQ(gameLoads, 0);
    EXPECT_TRUE(Queued(PangolinCore::kConsentPath).empty());
    EXPECT_TRUE(core->GetOpenResponse().consent_required);

    // Play, tapped through the scene's own event system.
    auto* events = engine->scene().FindComponent<tu::EventSystem>();
    ASSERT_NE(events, nullptr);
    ExpectUsable(engine->scene(), {consent.PlayButton()});
    Tap(*events, *consent.PlayButton());
    // Read straight after the tap with no frame in between: the consent record must be queued by
    // the press itself.
    auto records = Queued(PangolinCore::kConsentPath);
    ASSERT_EQ(records.size(), 1u);
    for (const char* k : {"gdpr_ad_consent", "gdpr_analytics_consent", "gdpr_privacy_consent"})
        EXPECT_EQ(records[0][k], true) << k;
    // Accepting also updates the client's own copy of the answer, so code reading it later sees
    // consent as given and no longer required.
    EXPECT_FALSE(core->GetOpenResponse().consent_required);
    EXPECT_TRUE(core->GetOpenResponse().consent_status);
    EXPECT_FALSE(Active(refs.consent)) << "the consent page is hidden once accepted";

    ASSERT_TRUE(Pump([&] { return GameShown(); }));
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(configAtLoad, "from_service");
    // Delivery may finish after the loader scene has gone. The client belongs to the fixture and
    // the engine hook keeps it running.
    ASSERT_TRUE(Pump([&] { return !server->Accepted(PangolinCore::kConsentPath).empty(); }));
    auto delivered = server->Accepted(PangolinCore::kConsentPath);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(delivered[0].signatureOk);
    // The user id comes from the open answer, so the record is tied to the user the service named.
    EXPECT_EQ(json::parse(delivered[0].data)["user_id"], "user-42");
    engine->Advance(2);
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(Queued(PangolinCore::kConsentPath).size(), 1u);
}

TEST_F(LoaderSceneTest, ForceUpdateStopsForGoodAndItsButtonOpensTheStore) {
    // The device reports 1.4.0 and the answer asks for 1.4.1, so a difference in the last part
    // alone must stop the game.
    server->SetOpenAnswer(200, Answer({{"internal_config", {{"min_app_version", "1.4.1"}}}}).dump());
    Start();
    ASSERT_TRUE(Pump([&] { return Active(refs.forceUpdate); }));
    ForceUpdateScreen& stop = *refs.forceUpdate;
    EXPECT_EQ(stop.TitleText()->text, "Update needed");
    EXPECT_EQ(stop.MessageText()->text, "Please update your application");
    EXPECT_FALSE(Active(refs.controller->loaderScreen.get()));
    EXPECT_FALSE(Active(refs.consent));
    ExpectUsable(engine->scene(), {stop.UpdateButton()});
    EXPECT_EQ(OwnText(*stop.UpdateButton()), "Update");
    Tap(*engine->scene().FindComponent<tu::EventSystem>(), *stop.UpdateButton());
    ASSERT_EQ(launches.runs.size(), 1u);
    EXPECT_EQ(launches.runs[0],
              (std::vector<std::string>{"xdg-open", "market://details?id=com.taviro.twistup3d"}));

    // A scene load changes this number, so comparing it later catches a reload even if the same
    // screen came back.
    const auto generation = engine->sceneGeneration();
    engine->Advance(120);
    (void)Pump([] { return false; }, 0.2);  // real time for any late answer to land
    EXPECT_EQ(gameLoads, 0);
    EXPECT_EQ(engine->sceneGeneration(), generation);
    EXPECT_TRUE(Active(refs.forceUpdate));
    EXPECT_FALSE(core->SdkIsReady());
}

TEST_F(LoaderSceneTest, NoAnswerWithinFiveSecondsOfGameTimeStartsTheGameOnTheSavedCopy) {
    // The server stalls 2.5 seconds of real time, while the frames below pass five seconds of game
    // time far sooner, so the game starts with the request still open.
    server->SetOpenAnswer(-1, "");  // stalls past the wait
    Start();
    engine->Advance(0.5);
    // The dots move while the player waits, one after another.
    auto& dots = refs.indicator->dots();
    ASSERT_EQ(dots.size(), 3u);
    // Both alphas are read at the same moment; a difference means the dots are out of step, not
    // merely moving.
    float a0 = dots[0]->color.a, a1 = dots[1]->color.a;
    EXPECT_NE(a0, a1);
    engine->Advance(0.3);
    EXPECT_NE(dots[0]->color.a, a0);

    // 0.5 + 0.3 + 4.1 = 4.9 seconds, just short of the limit; the next 0.2 carries it to 5.1.
    engine->Advance(4.1);  // 4.9 s in
    EXPECT_EQ(gameLoads, 0);
    EXPECT_TRUE(Active(refs.controller->loaderScreen.get()));
    engine->Advance(0.2);
    ASSERT_TRUE(GameShown());
    EXPECT_EQ(gameLoads, 1);
    // The lower bound forgives rounding from many added frame steps. The upper one allows three
    // frames at 60 per second, so up to 5.05.
    EXPECT_GE(loadGameTime, 5.0 - 1e-9);
    EXPECT_LE(loadGameTime, 5.0 + 3.0 / 60);
    EXPECT_EQ(configAtLoad, "from_file");
    EXPECT_FALSE(core->OpenRequestSucceded());
}

TEST_F(LoaderSceneTest, WithoutAClientTheGameStartsOnItsDefaults) {
    tu::LogCapture log;
    Start(/*withClient=*/false);
    // Two frames' worth of time is enough: with no client there is no answer to wait for, so the
    // five-second wait must not apply.
    engine->Advance(1.0 / 60);
    engine->Advance(1.0 / 60);
    EXPECT_TRUE(GameShown());
    EXPECT_EQ(gameLoads, 1);
    EXPECT_EQ(frameRates, std::vector<int>{60});
    EXPECT_TRUE(log.Contains("built without the analytics client"));
}

TEST_F(LoaderSceneTest, AClientThatEndsFirstIsNotTouchedByTheLoader) {
    server->SetOpenAnswer(200, ConsentAnswer().dump());
    Start();
    ASSERT_TRUE(Pump([&] { return Active(refs.consent); }));
    tu::LogCapture log;
    // Reverses the order TearDown uses: the client goes while the loader scene is still showing
    // consent. Unloading the scene must then notice that the client is gone and log it instead of
    // calling into it. The capture is opened first so that the message is caught.
    core.reset();
    engine->LoadScene(nullptr);
    EXPECT_TRUE(log.Contains("ended before the loader scene"));
}

}  // namespace
}  // namespace pangolin::loader::testing
