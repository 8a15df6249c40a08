/*
 * Drives the ads from the mediation network's signals. init stores the ids, placements and retry
 * waits and has to run before OnStart, which passes the ids to the network and subscribes the
 * handlers. A successful plug-in start leads to the first loads. From then on each load result
 * either resets that ad kind's wait index or starts a Retry, which waits and requests again, and
 * closing a full-screen ad requests the next one. Impressions take their own path through
 * OnImpression to attribution and analytics.
 */
#include "ads/TVAdvertisementManager.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "ads/ImpressionRevenueData.h"
#include "analytics/AdConfig.h"
#include "analytics/Pangolin.h"
#include "analytics/PangolinCore.h"
#include "platform/attribution/Attribution.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/tasks/TaskScheduler.h"

using pangolin::Pangolin;
using tu::mediation::MediationNetwork;

namespace {

void Report(const std::string& name, const std::string& adUnitId = {}) {
    Pangolin::AdEvent(name, adUnitId, "");
}

constexpr const char* kNotInitialized =
    "TVAdvertisementManager is not initialized properly! Please make sure that you registered "
    "OnTaviroAdsSdkInitializedEvent event";

// The standard banner: 320 × 50 density-independent points.
constexpr tu::mediation::AdObject::Size kBannerSize{320, 50};

std::string Describe(const std::shared_ptr<tu::mediation::AdObject>& ad) {
    if (!ad) return "null";
    return std::string(tu::mediation::KindName(ad->kind())) + " ad for " + ad->placement();
}

}  // namespace

// Gives null when no engine is current, so callers have to check. sInstance is set by OnCreate,
// not here.
TVAdvertisementManager* TVAdvertisementManager::Instance() {
    if (sInstance) return sInstance;
    tu::Engine* engine = tu::Engine::Current();
    if (!engine) return nullptr;
    return &engine->scene().CreateObject("TVAdvertisementManager").AddComponent<TVAdvertisementManager>();
}

// An override has to be set before OnStart: the handlers are subscribed to whichever network is in
// force then, while later ad requests look it up again.
MediationNetwork& TVAdvertisementManager::Network() const {
    return network ? *network : MediationNetwork::Main();
}

void TVAdvertisementManager::OnCreate() {
    if (sInstance && sInstance != this) {
        // A second client removes its own object and leaves sInstance alone. The flag keeps
        // OnStart from starting the plug-in again should it still run on the copy.
        mIsCopy = true;
        gameObject().scene().Destroy(gameObject());
        return;
    }
    sInstance = this;
}

void TVAdvertisementManager::OnDestroy() {
    // The handlers capture this and sit in the network's signals, so they have to be gone before
    // the client is.
    for (auto& unsubscribe : mUnsubscribe) unsubscribe();
    mUnsubscribe.clear();
    // A copy being destroyed must not clear the pointer to the real client.
    if (sInstance == this) sInstance = nullptr;
}

void TVAdvertisementManager::init(const std::string& appId, const std::string& appSignature,
                                  const std::string& bannerPName, const std::string& interPName,
                                  const std::string& rewardedPName) {
    _appId = appId;
    _appSignature = appSignature;
    _bannerPlacementName = bannerPName;
    _interstitialPlacementName = interPName;
    _rewardedPlacementName = rewardedPName;
    // Each entry a whole number of seconds. A list that is empty or holds something else would leave
    // the retry schedule without a wait (an index past its end), so bad entries are dropped and an
    // empty result falls back to the default list.
    auto parse = [](const std::vector<std::string>& texts, std::vector<int32_t>& out) {
        for (const std::string& t : texts) {
            const char* begin = t.c_str();
            char* end = nullptr;
            // strtol skips leading blanks, and the loop below skips trailing ones, so "1, 3 "
            // gives 1 and 3.
            long v = std::strtol(begin, &end, 10);
            while (end && *end == ' ') ++end;
            // "soon" leaves end at begin and "5s" leaves it on the s, so both are dropped. A
            // number too large for long is clamped by strtol and then fails the upper limit, which
            // also keeps the cast to int32_t exact.
            if (end == begin || *end != '\0' || v < 0 || v > 86400) {
                tu::Log::Error("TVAdvertisementManager: retry wait \"", t,
                               "\" is not a whole number of seconds; skipped");
                continue;
            }
            out.push_back(int32_t(v));
        }
    };
    // A second call to init replaces the schedule instead of adding to it.
    timers.clear();
    // The configuration is read once, here, so AdConfig::Init has to come before init.
    parse(pangolin::AdConfig::GetList("retry_periods", defaultTimerList), timers);
    if (timers.empty()) {
        tu::Log::Error("TVAdvertisementManager: no usable retry waits; using the defaults");
        parse(defaultTimerList, timers);
    }
}

void TVAdvertisementManager::OnStart() {
    // A second start would subscribe every handler twice and so double the reports and retries.
    if (mIsCopy || hasInitMediationStarted) return;
    isMediationInitialized = false;
    hasInitMediationStarted = true;
    MediationNetwork& net = Network();
    net.Start(_appId, _appSignature);
    // Subscribes a handler and stores the matching removal for OnDestroy. The removal holds the
    // signal by reference, so the network has to live until the client is destroyed.
    auto keep = [this](auto& signal, auto fn) {
        auto token = signal.Add(std::move(fn));
        mUnsubscribe.push_back([&signal, token] { signal.Remove(token); });
    };
    keep(net.StartFinished, [this](const std::string& e) { OnPluginStarted(e); });
    keep(net.InterstitialLoadFinished, [this](const std::string& placement, const std::string&,
                                              const std::string&, const std::string& error) {
        if (error.empty()) {
            // After a fill the next failure begins with the first wait again.
            interstitialRequestTimerIndex = 0;
            Report("OnInterstitialLoadedEvent");
            OnTaviroAdsInterstitialLoadedEvent(placement);
        } else {
            tu::Tasks::Start(*this, Retry(Kind::Interstitial));
            Report("OnInterstitialFailedEvent");
            OnTaviroAdsInterstitialFailedEvent(placement, error);
        }
    });
    keep(net.RewardedLoadFinished, [this](const std::string& placement, const std::string&,
                                          const std::string&, const std::string& error) {
        if (error.empty()) {
            rewardedRequestTimerIndex = 0;
            Report("OnRewardedVideoLoadedEvent", placement);
            OnTaviroAdsRewardedVideoLoadedEvent(placement);
            // Forgets the reward of the previous video, so closing this one without a
            // RewardGranted counts as skipped.
            isRewardAvailable = false;
        } else {
            tu::Tasks::Start(*this, Retry(Kind::Rewarded));
            Report("OnTaviroAdsRewardedVideoFailedEvent");
            OnTaviroAdsRewardedVideoFailedEvent(placement, error);
        }
    });
    keep(net.BannerLoadFinished, [this](const std::string& placement, const std::string&, const std::string&,
                                        const std::string& error) {
        if (error.empty()) {
            bannerRequestTimerIndex = 0;
            Report("OnAdLoadedEvent");
            OnTaviroAdsAdLoadedEvent();
        } else {
            tu::Tasks::Start(*this, Retry(Kind::Banner));
            Report("OnAdFailedEvent");
            OnTaviroAdsAdFailedEvent(placement, error);
        }
    });
    keep(net.InterstitialShown, [](const std::string&) {
        Report("OnInterstitialShownEvent");
        OnTaviroAdsInterstitialShownEvent();
    });
    keep(net.InterstitialClosed, [this](const std::string&) {
        RequestInterstitial();
        Report("OnInterstitialDismissedEvent");
        OnTaviroAdsInterstitialDismissedEvent();
    });
    keep(net.RewardedShown, [](const std::string&) {
        Report("OnRewardedVideoShownEvent");
        OnTaviroAdsRewardedVideoShownEvent();
    });
    keep(net.RewardGranted, [this](const std::string& placement) {
        // Only remembers the reward; the result is handed out when the video closes.
        isRewardAvailable = true;
        Report("OnRewardedVideoReceivedRewardEvent");
        OnTaviroAdsRewardedVideoReceivedRewardEvent(placement);
    });
    keep(net.RewardedClosed, [this](const std::string&) {
        // The next video is requested before the callback runs, so a callback that asks for
        // availability is asking about the new request.
        RequestRewardedAd(_rewardedPlacementName);
        if (rewardedAdResultCallback)
            rewardedAdResultCallback(isRewardAvailable ? TVRewardedAdResult::Finished
                                                       : TVRewardedAdResult::Skipped);
        Report("OnRewardedVideoClosedEvent");
        OnTaviroAdsRewardedVideoClosedEvent();
    });
    keep(net.ImpressionRevenue,
         [this](const std::string& placement, const tu::mediation::ImpressionTable& table) {
             OnImpression(placement, table);
         });
}

void TVAdvertisementManager::OnPluginStarted(const std::string& error) {
    // A failed start leaves isMediationInitialized false and starts no task: nothing is requested,
    // and Guard keeps refusing.
    if (!error.empty()) {
        tu::Log::Error("Mediation initialization failed. ", error);
        return;
    }
    // FirstLoad goes first. Both tasks wait one second, and the first interstitial request is
    // expected to be reported ahead of the start report.
    tu::Tasks::Start(*this, FirstLoad());
    isMediationInitialized = true;
    tu::Tasks::Start(*this, StartUpReport());
}

// Spreads the requests out: the interstitial one second after the start, the rewarded video one
// second later. The banner is left to a call of loadBanner.
tu::Task TVAdvertisementManager::FirstLoad() {
    co_await tu::WaitForSecondsRealtime(1.0);
    RequestInterstitial();
    co_await tu::WaitForSecondsRealtime(1.0);
    RequestRewardedAd(_rewardedPlacementName);
}

tu::Task TVAdvertisementManager::StartUpReport() {
    // The attribution id is handed over before the wait, so the analytics client has it when the
    // start events are sent.
    if (auto* core = pangolin::PangolinCore::Instance()) {
        tu::attribution::Attribution& a = attribution ? *attribution : tu::attribution::Attribution::Main();
        core->SetAttributionId(a.DeviceId());
    }
    co_await tu::WaitForSecondsRealtime(1.0);
    Report("OnSdkInitializedEvent");
    // Report is silenced when ad_callback_logs is off; this event is sent either way.
    Pangolin::Event("OnSdkInitializedEvent", -1);
    // isMediationInitialized is already true here, so a listener can call loadBanner directly.
    OnTaviroAdsSdkInitializedEvent();
}

// Waits for the current entry of the schedule, moves the index on and requests the same kind
// again. With waits of 2, 4, 8 and 16, index 0 waits 2 s and becomes 1, while index 3 waits 16 s
// and goes back to 0.
tu::Task TVAdvertisementManager::Retry(Kind kind) {
    // A reference, so a reset to 0 by a successful load during the wait is seen afterwards.
    int32_t& index = kind == Kind::Banner         ? bannerRequestTimerIndex
                     : kind == Kind::Interstitial ? interstitialRequestTimerIndex
                                                  : rewardedRequestTimerIndex;
    if (timers.empty()) {
        tu::Log::Error("TVAdvertisementManager has not been initialized!");
        co_return;
    }
    // init may have put in a shorter list since the index was last moved.
    if (index < 0 || size_t(index) >= timers.size()) index = 0;
    co_await tu::WaitForSecondsRealtime(double(timers[size_t(index)]));
    // Moved before the request, because a failure of that request starts another Retry that reads
    // the index.
    index = size_t(index) >= timers.size() - 1 ? 0 : index + 1;
    switch (kind) {
        case Kind::Interstitial:
            RequestInterstitial();
            break;
        case Kind::Rewarded:
            RequestRewardedAd(_rewardedPlacementName);
            break;
        case Kind::Banner:
            loadBanner();
            break;
    }
}

void TVAdvertisementManager::RequestInterstitial() {
    Report("Taviro_RequestInterstitial");
    _interstitialAd = Network().Interstitial(_interstitialPlacementName);
    tu::Log::Debug("RequestInterstitial interstitialAd: ", Describe(_interstitialAd));
    _interstitialAd->Load();
}

// adUnitId only labels the report; the ad comes from _rewardedPlacementName, which the callers
// here pass as well.
void TVAdvertisementManager::RequestRewardedAd(const std::string& adUnitId) {
    Report("Taviro_RequestRewardedAd", adUnitId);
    _rewardedAd = Network().Rewarded(_rewardedPlacementName);
    tu::Log::Debug("RequestRewardedAd rewardedAd: ", Describe(_rewardedAd));
    _rewardedAd->Load();
}

bool TVAdvertisementManager::Guard() const {
    if (isMediationInitialized) return true;
    tu::Log::Error(kNotInitialized);
    return false;
}

bool TVAdvertisementManager::isInterstitialReady() const {
    // Has no Guard, so asking before the start is silent.
    return _interstitialAd && _interstitialAd->IsReady();
}

void TVAdvertisementManager::showInterstitial() {
    Report("Taviro_showInterstitial");
    if (_interstitialAd) _interstitialAd->Show();
}

bool TVAdvertisementManager::isRewardedVideoAvailable() const {
    // Each call before a successful start logs an error, which matters to code that polls.
    if (!Guard()) return false;
    return _rewardedAd && _rewardedAd->IsReady();
}

void TVAdvertisementManager::showRewardedVideo() {
    if (!Guard()) return;
    Report("Taviro_showRewardedVideo");
    if (_rewardedAd) _rewardedAd->Show();
}

void TVAdvertisementManager::loadBanner() {
    if (!Guard()) return;
    Report("Taviro_loadBanner");
    _bannerAd =
        Network().Banner(_bannerPlacementName, kBannerSize, tu::mediation::AdObject::Position::BottomCenter);
    _bannerAd->Load();
}

void TVAdvertisementManager::showBanner() {
    if (_bannerAd) _bannerAd->SetVisible(true);
}

void TVAdvertisementManager::hideBanner() {
    if (_bannerAd) _bannerAd->SetVisible(false);
}

void TVAdvertisementManager::destroyBanner() {
    if (!_bannerAd) return;
    _bannerAd->SetVisible(false);
    _bannerAd->Destroy();
    // Released last, since the calls above need it. Afterwards showBanner and hideBanner do
    // nothing until loadBanner makes a new banner.
    _bannerAd.reset();
}

// Builds the JSON record from the plug-in's table and uses Parse as the gate: a record it refuses
// reaches neither attribution nor analytics.
void TVAdvertisementManager::OnImpression(const std::string& placement,
                                          const tu::mediation::ImpressionTable& table) {
    nlohmann::json ilrd = nlohmann::json::object();
    for (const auto& [key, value] : table) {
        // The plug-in hands every value over as text; the revenue is a number in the record.
        if (key == "ad_revenue") {
            char* end = nullptr;
            double v = std::strtod(value.c_str(), &end);
            // The whole text has to be a finite number: "0.02" becomes 0.02, while "0.02 USD"
            // stops at the blank and stays text.
            if (end != value.c_str() && *end == '\0' && std::isfinite(v)) {
                ilrd[key] = v;
                continue;
            }
        }
        // An ad_revenue that is no number lands here as a string, and Parse then refuses the
        // record.
        ilrd[key] = value;
    }
    const std::string json = nlohmann::json{{"placementName", placement}, {"ilrd", ilrd}}.dump();
    auto data = ImpressionRevenueData::Parse(json);
    if (!data) return;
    tu::attribution::AdRevenue revenue;
    revenue.source = tu::attribution::Attribution::kRevenueSourceHouseMediation;
    revenue.revenue = data->ilrd.ad_revenue;
    revenue.currency = data->ilrd.currency_type;
    revenue.network = data->ilrd.network_name;
    revenue.adUnit = data->ilrd.placement_name;
    revenue.placement = data->ilrd.line_item_name;
    revenue.callbackParameters = {{"ad_format", data->ilrd.placement_type},
                                  {"network_placement_id", data->ilrd.network_placement_id}};
    (attribution ? *attribution : tu::attribution::Attribution::Main()).TrackAdRevenue(revenue);
    // Analytics gets the full record, including table keys that Ilrd has no member for.
    Pangolin::AdRevenueEvent(json);
}
