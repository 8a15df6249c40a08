/*
 * Runs the ad client against a local mediation network on virtual time and checks what it
 * requests, reports and forwards. Each test configures the network, starts a client, and then
 * advances the engine, which delivers the network's results and wakes the client's waits. The
 * outcome is read from four places: the recorded loads, the results of rewarded videos, the
 * journal of the analytics client and the captured log. Since the waits follow the engine's clock,
 * the timings can be compared with the schedule.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ads/TVAdvertisementManager.h"
#include "analytics/AdConfig.h"
#include "analytics/PangolinCore.h"
#include "platform/attribution/Attribution.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Engine.h"

using tu::mediation::MediationNetwork;

namespace {

// Ties the analytics client to the engine's virtual time. The wall clock and the frame length are
// constants, so they do not vary between runs.
struct EngineClock : pangolin::PangolinClock {
    tu::Engine* engine = nullptr;
    double GameTime() const override { return engine->clock().time(); }
    double RealTime() const override { return engine->clock().realtimeSinceStartup(); }
    double UnscaledDeltaTime() const override { return 1.0 / 60; }
    std::int64_t UnixTimeMs() const override { return 1'700'000'000'000; }
};

// A client on a real engine (virtual time), its own local network, an offline analytics client that
// keeps a journal of what it would send, and an attribution SDK in a fresh profile.
class AdClientTest : public ::testing::Test {
protected:
    tu::Engine engine;
    MediationNetwork net;
    tu::attribution::Attribution attribution;
    EngineClock clock;
    tu::net::HttpClient http;
    std::unique_ptr<pangolin::PangolinCore> core;
    std::filesystem::path profile;
    TVAdvertisementManager* client = nullptr;
    std::vector<std::pair<double, std::string>> loads;  // real time and "kind:error"
    std::vector<TVRewardedAdResult> results;
    tu::LogCapture logs;

    void SetUp() override {
        // The process id and the test name keep runs side by side out of each other's profile, and
        // leftovers are removed before use.
        profile = std::filesystem::temp_directory_path() /
                  ("tu_adclient_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(profile);
        // Has to be set before the core is built, as the clock's time methods go through this
        // pointer.
        clock.engine = &engine;
        pangolin::PangolinCoreSettings s;
        s.profileDir = profile;
        s.keepJournal = true;
        core = std::make_unique<pangolin::PangolinCore>(s, clock, http);
        attribution.Open(profile);
        // The network is advanced from the engine's frames; without this hook no result would
        // reach the client.
        engine.AddHook(tu::Engine::Phase::Delivery,
                       [this] { net.Update(engine.clock().realtimeSinceStartup()); });
        auto record = [this](const char* kind) {
            return [this, kind](const std::string&, const std::string&, const std::string&,
                                const std::string& e) {
                // A fill has an empty error, so it is stored as "int:", and a failure as "int:No
                // fill".
                loads.push_back({engine.clock().realtimeSinceStartup(), std::string(kind) + ":" + e});
            };
        };
        net.InterstitialLoadFinished.Add(record("int"));
        net.RewardedLoadFinished.Add(record("rw"));
        net.BannerLoadFinished.Add(record("bnr"));
    }
    void DropClient() {
        if (client) engine.scene().Destroy(client->gameObject());
        client = nullptr;
        // A frame of zero length lets the removal take effect without moving the time, so the next
        // client does not find the old one still registered.
        engine.Frame(0.0);
    }
    void TearDown() override {
        // The client goes first, while the network it unsubscribes from and the analytics client
        // still exist.
        DropClient();
        core.reset();
        // The configuration is shared by the whole process and would otherwise carry over into the
        // next test.
        pangolin::AdConfig::Init({});
        std::filesystem::remove_all(profile);
    }

    // A fill of 0.0 makes the loads fail and 1.0 makes them succeed; the fixed seed keeps runs
    // alike. Tests also call this midway to change the outcome of later loads.
    void Configure(double fill, double latency, double video = 15, std::string startError = {}) {
        tu::mediation::NetworkSettings s;
        s.fill = fill;
        s.latencySeconds = latency;
        s.videoSeconds = video;
        s.startError = std::move(startError);
        s.seed = 1;
        net.Configure(s);
    }
    void Start(bool callbackLogs = true, std::string retry = {}) {
        pangolin::AdConfigData config;
        config.ad_callback_logs = callbackLogs;
        if (!retry.empty()) config.parameters.push_back({"retry_periods", retry});
        // Has to come before the client's init, which reads the retry waits from it.
        pangolin::AdConfig::Init(config);
        client =
            &engine.scene().CreateObject("TVAdvertisementManager").AddComponent<TVAdvertisementManager>();
        // The overrides and init are all in place before a frame is run, so OnStart sees this
        // test's network and not the main one.
        client->network = &net;
        client->attribution = &attribution;
        client->init("", "", "BNR", "INT", "RW");
        client->rewardedAdResultCallback = [this](TVRewardedAdResult r) { results.push_back(r); };
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& q : core->QueuedSince(0)) {
            auto j = nlohmann::json::parse(q.data);
            // Events are listed by their type, everything else by its address path, so one list
            // shows both in the order of sending.
            out.push_back(q.url == "/v2/event" ? j.value("type", "") : q.url);
        }
        return out;
    }
    size_t Count(const std::string& what) const {
        auto s = Sent();
        return size_t(std::count(s.begin(), s.end(), what));
    }
};

}  // namespace

TEST_F(AdClientTest, FailedLoadsRetryOnTheCyclicScheduleAndASuccessResetsIt) {
    Configure(0.0, 0.0);
    Start();
    engine.Advance(2.1);  // started at once; the interstitial is asked for after 1 s, the rewarded after 2 s
    engine.Advance(60);
    std::vector<double> intTimes;
    for (auto& [t, what] : loads)
        if (what == "int:No fill") intTimes.push_back(t);
    // Seven failures give six gaps. The waits add up to 36 s, so with the first request at 1 s the
    // seventh failure falls near 37 s, well within the time advanced.
    ASSERT_GE(intTimes.size(), 7u);
    // The fifth gap is 2 again because the schedule wraps after 16.
    const double expected[] = {2, 4, 8, 16, 2, 4};
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(intTimes[i + 1] - intTimes[i], expected[i], 0.05) << i;

    // A fill resets the schedule: the next failure waits 2 s again.
    Configure(1.0, 0.0);
    // Longer than the longest wait of 16 s, so the pending retry has run and been filled by now.
    engine.Advance(20);
    EXPECT_EQ(client->interstitialRequestTimerIndex, 0);
    ASSERT_TRUE(client->isInterstitialReady());
    Configure(0.0, 0.0);
    // From here on loads holds interstitial failures only: the rewarded video is already filled
    // and is not requested again. Entry 0 is the request made on closing, entry 1 its first retry.
    loads.clear();
    client->showInterstitial();
    engine.Advance(5.5);
    ASSERT_TRUE(net.Close());
    engine.Advance(10);
    ASSERT_GE(loads.size(), 2u);
    EXPECT_NEAR(loads[1].first - loads[0].first, 2.0, 0.05);
}

TEST_F(AdClientTest, RetryWaitsComeFromTheAdConfigurationAndBadOnesFallBack) {
    // An empty config leaves the key out altogether, so the defaults apply. "5,soon,7" loses only
    // its middle entry, and "," splits into two empty entries that are both dropped, which brings
    // the defaults back.
    struct Case {
        std::string config;
        std::vector<int32_t> timers;
    } cases[] = {{"", {2, 4, 8, 16}}, {"1,3", {1, 3}}, {"5,soon,7", {5, 7}}, {",", {2, 4, 8, 16}}};
    for (const Case& c : cases) {
        Start(true, c.config);
        EXPECT_EQ(client->timers, c.timers) << c.config;
        DropClient();
    }
}

TEST_F(AdClientTest, RewardedVideoClosedAfterItsRewardIsFinishedAndSkippedOtherwise) {
    Configure(1.0, 0.5, 3.0);
    Start();
    // The rewarded video is requested 2 s after the start and takes 0.5 s to load, so it is ready
    // at about 2.5 s.
    engine.Advance(4);
    ASSERT_TRUE(client->isRewardedVideoAvailable());
    const size_t requestsBefore = Count("ads_sdk_Taviro_RequestRewardedAd");
    client->showRewardedVideo();
    // One second into a video of three, so the skip comes before the reward.
    engine.Advance(1);
    ASSERT_TRUE(net.Skip());
    engine.Advance(0.1);
    EXPECT_EQ(results, std::vector<TVRewardedAdResult>{TVRewardedAdResult::Skipped});
    EXPECT_EQ(Count("ads_sdk_Taviro_RequestRewardedAd"), requestsBefore + 1)
        << "a new video is asked for at once";

    // Enough for the 0.5 s load of the video requested on closing.
    engine.Advance(1);
    ASSERT_TRUE(client->isRewardedVideoAvailable());
    client->showRewardedVideo();
    // Just past the 3 s of the video, so the reward is granted before the close.
    engine.Advance(3.1);
    ASSERT_TRUE(net.Close());
    engine.Advance(0.1);
    EXPECT_EQ(results,
              (std::vector<TVRewardedAdResult>{TVRewardedAdResult::Skipped, TVRewardedAdResult::Finished}));
    EXPECT_EQ(Count("ads_sdk_Taviro_RequestRewardedAd"), requestsBefore + 2);
    // Two videos were closed but only one was watched to its end.
    EXPECT_EQ(Count("ads_sdk_OnRewardedVideoReceivedRewardEvent"), 1u);
    EXPECT_EQ(Count("ads_sdk_OnRewardedVideoClosedEvent"), 2u);
}

TEST_F(AdClientTest, ReadinessGuardBeforeTheStartAndAFailedStartRequestsNothing) {
    Configure(1.0, 1.0, 15, "Account suspended");
    Start();
    // The interstitial question logs nothing, while the rewarded question and loadBanner each add
    // one error, which gives the counts of 1 and 2.
    EXPECT_FALSE(client->isInterstitialReady());
    EXPECT_FALSE(logs.Contains("not initialized properly"));
    EXPECT_FALSE(client->isRewardedVideoAvailable());
    EXPECT_EQ(logs.Count("TVAdvertisementManager is not initialized properly!"), 1u);
    client->loadBanner();
    EXPECT_EQ(logs.Count("TVAdvertisementManager is not initialized properly!"), 2u);
    engine.Advance(30);
    EXPECT_TRUE(logs.Contains("Mediation initialization failed. Account suspended"));
    // Thirty seconds is far beyond the first loads at 1 s and 2 s, so an empty list means that
    // nothing was requested.
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(Count("OnSdkInitializedEvent"), 0u);
}

TEST_F(AdClientTest, LifeCycleReportsFollowTheAdConfigurationButTheStartReportIsAlwaysSent) {
    for (bool logsOn : {true, false}) {
        Configure(1.0, 0.0);
        // The network is used for both passes, and the second client has to start it afresh.
        net.Reset();
        Start(logsOn);
        int initialised = 0;
        auto token = TVAdvertisementManager::OnTaviroAdsSdkInitializedEvent.Add([&] { ++initialised; });
        // The journal grows across both passes; only entries after this point belong to the
        // current one.
        const size_t before = core->QueuedSince(0).size();
        engine.Advance(3);
        // The signal is static and outlives the client, and the handler refers to a local counter,
        // so it has to be removed in this pass.
        TVAdvertisementManager::OnTaviroAdsSdkInitializedEvent.Remove(token);
        EXPECT_EQ(initialised, 1);
        std::vector<std::string> sent;
        for (const auto& q : core->QueuedSince(before))
            sent.push_back(nlohmann::json::parse(q.data).value("type", ""));
        if (logsOn)
            EXPECT_EQ(sent, (std::vector<std::string>{
                                "ads_sdk_Taviro_RequestInterstitial", "ads_sdk_OnSdkInitializedEvent",
                                "OnSdkInitializedEvent", "ads_sdk_OnInterstitialLoadedEvent",
                                "ads_sdk_Taviro_RequestRewardedAd", "ads_sdk_OnRewardedVideoLoadedEvent"}));
        else
            EXPECT_EQ(sent, std::vector<std::string>{"OnSdkInitializedEvent"});
        DropClient();
    }
}

TEST_F(AdClientTest, ImpressionRevenueGoesToAttributionAndTheAnalyticsClient) {
    Configure(1.0, 0.0, 1.0);
    Start();
    engine.Advance(3);
    // The video was filled shortly after its request at 2 s, so it can be shown now; showing it is
    // what produces the impression.
    client->showRewardedVideo();
    engine.Advance(0.1);
    auto queued = core->QueuedSince(0);
    auto it = std::find_if(queued.begin(), queued.end(), [](auto& q) { return q.url == "/v2/adrevenue"; });
    ASSERT_NE(it, queued.end());
    auto record = nlohmann::json::parse(it->data);
    // The revenue record is JSON text inside the JSON of the request, so it needs a second parse.
    auto revenue = nlohmann::json::parse(record["mediationRevenueData"].get<std::string>());
    EXPECT_EQ(revenue["placementName"], "RW");
    EXPECT_EQ(revenue["ilrd"]["placement_type"], "Rewarded");
    const double amount = revenue["ilrd"]["ad_revenue"];
    EXPECT_GT(amount, 0.0);

    std::ifstream in(attribution.RecordsFile());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    auto a = nlohmann::json::parse(line);
    EXPECT_EQ(a["kind"], "ad_revenue");
    // Compared exactly: both receivers get the same number, and writing it as JSON does not change
    // it.
    EXPECT_EQ(a["revenue"], amount);
    EXPECT_EQ(a["currency"], "USD");
    EXPECT_EQ(a["ad_unit"], "RW");
    EXPECT_EQ(a["callback_parameters"]["ad_format"], "Rewarded");
    // Holds because the start-up task gave the device id to the analytics client before the
    // impression.
    EXPECT_EQ(record["attributionId"], attribution.DeviceId());
}
