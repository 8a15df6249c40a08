/*
 * Drives a MediationNetwork through simulated time and compares the notifications it sends with
 * expected text. Fixture subscribes to the network's signals, writes most of them to one log in
 * delivery order and keeps impressions apart. Time moves only when a test calls Run or Update, so
 * a wait of many seconds costs no real time. Most tests call Started first, which gets past the
 * start request and empties the log.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/mediation/MediationNetwork.h"

using namespace tu::mediation;

namespace {

// A network with its notifications written down as text, in delivery order.
struct Fixture {
    MediationNetwork net;
    std::vector<std::string> log;
    std::vector<ImpressionTable> impressions;
    double t = 0;

    explicit Fixture(NetworkSettings s = {}) {
        // A fixed seed makes fills and revenues repeat from run to run; a test that sets its own
        // seed keeps it.
        s.seed = s.seed.value_or(7);
        net.Configure(s);
        net.StartFinished.Add([this](const std::string& e) { log.push_back("start:" + e); });
        // Builds one listener per ad kind. The error comes last, so a fill ends in a bare colon
        // ("int-load:INT:") and a failure in its text.
        auto load = [this](const char* kind) {
            return [this, kind](const std::string& p, const std::string&, const std::string&,
                                const std::string& e) {
                log.push_back(std::string(kind) + "-load:" + p + ":" + e);
            };
        };
        net.InterstitialLoadFinished.Add(load("int"));
        net.RewardedLoadFinished.Add(load("rw"));
        net.BannerLoadFinished.Add(load("bnr"));
        net.InterstitialShown.Add([this](const std::string& p) { log.push_back("int-shown:" + p); });
        net.InterstitialClosed.Add([this](const std::string& p) { log.push_back("int-closed:" + p); });
        net.RewardedShown.Add([this](const std::string& p) { log.push_back("rw-shown:" + p); });
        net.RewardedClosed.Add([this](const std::string& p) { log.push_back("rw-closed:" + p); });
        net.RewardGranted.Add([this](const std::string& p) { log.push_back("reward:" + p); });
        net.RewardedShowFinished.Add([this](const std::string& p, const std::string& e) {
            // Only failures are logged; a show that works is seen through its rw-shown entry.
            if (!e.empty()) log.push_back("rw-show-error:" + p + ":" + e);
        });
        net.ImpressionRevenue.Add(
            [this](const std::string&, const ImpressionTable& t) { impressions.push_back(t); });
    }
    void Run(double seconds) {
        // Steps of 0.1 s add up with rounding error. The tolerance keeps a sum just below the end
        // from causing one more step, so Run(1.4) makes 14 updates.
        for (double end = t + seconds; t < end - 1e-9;) net.Update(t += 0.1);
    }
    void Started() {
        net.Start("", "");
        // Two seconds is longer than the default latency of 1.5 s, so the start has been answered
        // before the log is cleared.
        Run(2);
        log.clear();
    }
};

}  // namespace

TEST(MediationNetwork, StartAnswersAfterTheLatencyAndFailsWithTheConfiguredText) {
    struct Case {
        std::string startError, appId, expected;
    } cases[] = {
        {"", "", "start:"},
        {"", "0123456789abcdef01234567", "start:"},
        {"Server says no", "", "start:Server says no"},
        {"", "NOT-HEX", "start:Invalid application id: expected 24 lower-case hexadecimal characters"},
    };
    for (const Case& c : cases) {
        NetworkSettings s;
        s.startError = c.startError;
        Fixture f(s);
        f.net.Start(c.appId, "");
        // Stops just short of the default 1.5 s latency; the next 0.2 s brings the clock to 1.6 s
        // and the answer with it.
        f.Run(1.4);
        EXPECT_TRUE(f.log.empty()) << c.expected;
        f.Run(0.2);
        EXPECT_EQ(f.log, std::vector<std::string>{c.expected});
        EXPECT_EQ(f.net.started(), c.expected == "start:");
        f.net.Start("", "");  // started once per run: a second start hears the first one's answer
        f.Run(2);
        EXPECT_EQ(f.log, (std::vector<std::string>{c.expected, c.expected}));
    }
}

TEST(MediationNetwork, LoadsFillAtTheConfiguredRate) {
    struct Case {
        double fill;
        // At a fill of 0.5, 200 loads average 100 fills with a standard deviation of about 7, so
        // 70 to 130 leaves roughly four deviations on either side.
        int minFilled, maxFilled;
    } cases[] = {{1.0, 200, 200}, {0.0, 0, 0}, {0.5, 70, 130}};
    for (const Case& c : cases) {
        NetworkSettings s;
        s.fill = c.fill;
        // Without latency, the single Update after each Load is enough to bring its answer.
        s.latencySeconds = 0;
        Fixture f(s);
        f.Started();
        auto ad = f.net.Rewarded("RW");
        int filled = 0;
        for (int i = 0; i < 200; ++i) {
            ad->Load();
            f.net.Update(f.t += 0.01);
            filled += ad->IsReady();
            if (ad->IsReady()) {  // use it up so the next load is a fresh request
                ad->Show();
                // Jumps far past the default 15 s video, so that Close is allowed and the next
                // pass starts with nothing showing.
                f.net.Update(f.t += 100);
                f.net.Close();
            }
        }
        EXPECT_GE(filled, c.minFilled) << c.fill;
        EXPECT_LE(filled, c.maxFilled) << c.fill;
    }
}

TEST(MediationNetwork, LoadBeforeStartFailsAndALoadInFlightIsNotRepeated) {
    Fixture f;
    auto ad = f.net.Interstitial("INT");
    ad->Load();
    // One update is enough here: the refusal does not wait for the latency.
    f.Run(0.1);
    EXPECT_EQ(f.log, std::vector<std::string>{"int-load:INT:Mediation not started"});
    f.Started();
    ad->Load();
    ad->Load();
    // One second after the two loads the 1.5 s latency is still running; the next second passes
    // it, and the log must then hold one answer, not two.
    f.Run(1.0);
    EXPECT_FALSE(ad->IsReady());
    f.Run(1.0);
    EXPECT_TRUE(ad->IsReady());
    EXPECT_EQ(f.log, std::vector<std::string>{"int-load:INT:"});
    EXPECT_EQ(f.net.Interstitial("INT"), ad) << "one object per placement";
}

TEST(MediationNetwork, RewardedVideoGrantsItsRewardAtItsEndAndOnlyThenCanBeClosed) {
    NetworkSettings s;
    s.videoSeconds = 3;
    Fixture f(s);
    f.Started();
    auto ad = f.net.Rewarded("RW");
    ad->Load();
    f.Run(2);
    f.log.clear();
    ad->Show();
    f.Run(0.1);
    EXPECT_EQ(f.log, std::vector<std::string>{"rw-shown:RW"});
    ASSERT_EQ(f.impressions.size(), 1u);
    // Fields of the impression table are read by position, so reordering them breaks these checks:
    // index 4 is the revenue and index 6 holds the placement.
    EXPECT_EQ(f.impressions[0][4].first, "ad_revenue");
    EXPECT_GT(std::stod(f.impressions[0][4].second), 0.0);
    EXPECT_EQ(f.impressions[0][6].second, "RW");
    auto showing = f.net.Showing();
    EXPECT_TRUE(showing.active && showing.canSkip && !showing.canClose);
    EXPECT_FALSE(f.net.Close());
    // With the 0.1 s already run this makes 3.1 s, just past the 3 s video.
    f.Run(3);
    showing = f.net.Showing();
    EXPECT_TRUE(showing.rewardGranted && showing.canClose && !showing.canSkip);
    EXPECT_FALSE(f.net.Skip());
    EXPECT_TRUE(f.net.Close());
    f.Run(0.1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"rw-shown:RW", "reward:RW", "rw-closed:RW"}));
    EXPECT_FALSE(ad->IsReady()) << "a shown ad is used up";
    EXPECT_FALSE(f.net.Showing().active);
}

TEST(MediationNetwork, SkippingARewardedVideoForfeitsTheReward) {
    Fixture f;
    f.Started();
    auto ad = f.net.Rewarded("RW");
    ad->Load();
    f.Run(2);
    f.log.clear();
    ad->Show();
    f.Run(5);
    EXPECT_TRUE(f.net.Skip());
    // Runs on to 25 s, past the point where the 15 s video would have ended, so a reward granted
    // late would show up in the log.
    f.Run(20);
    EXPECT_EQ(f.log, (std::vector<std::string>{"rw-shown:RW", "rw-closed:RW"}));
}

TEST(MediationNetwork, InterstitialClosesAfterFiveSecondsAndShowingWhatIsNotReadyReportsAnError) {
    Fixture f;
    f.Started();
    auto rw = f.net.Rewarded("RW");
    rw->Show();
    f.Run(0.1);
    EXPECT_EQ(f.log, std::vector<std::string>{"rw-show-error:RW:Ad not ready"});
    auto ad = f.net.Interstitial("INT");
    ad->Load();
    f.Run(2);
    ad->Show();
    // Just under the 5 s an interstitial must stay open; the later 0.3 s makes it 5.1 s. Skip is
    // refused too, as only the rewarded video offers it here.
    f.Run(4.8);
    EXPECT_FALSE(f.net.Close());
    EXPECT_FALSE(f.net.Skip());
    f.Run(0.3);
    EXPECT_TRUE(f.net.Close());
    f.Run(0.1);
    EXPECT_EQ(f.log.back(), "int-closed:INT");
}

TEST(MediationNetwork, BannerCountsOneImpressionPerFillOnceVisible) {
    Fixture f;
    f.Started();
    auto b = f.net.Banner("BNR", {320, 50}, AdObject::Position::BottomCenter);
    b->Load();
    // Made visible before its fill arrives, so the banner must not count as shown until the load
    // is answered.
    b->SetVisible(true);
    EXPECT_FALSE(f.net.BannerShown());
    f.Run(2);
    EXPECT_TRUE(f.net.BannerShown());
    // Hiding and showing the same fill again must not add a second impression.
    b->SetVisible(false);
    b->SetVisible(true);
    f.Run(0.1);
    EXPECT_EQ(f.impressions.size(), 1u);
    b->Destroy();
    EXPECT_FALSE(f.net.BannerShown());
}

TEST(MediationNetwork, ListenersRemovedDuringDeliveryAreNotCalled) {
    Signal<int> s;
    int calls = 0;
    Signal<int>::Token second = 0;
    // `second` is captured by reference because its token is known only after the next Add. During
    // s(1) this listener empties the second one's function, the loop finds it empty and skips it,
    // and the clean-up after the loop brings the size from 2 to 1.
    s.Add([&](int) { s.Remove(second); });
    second = s.Add([&](int) { ++calls; });
    s(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s.size(), 1u);
}
