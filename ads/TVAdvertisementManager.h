#pragma once
// The ad client: the maker's thin layer over the mediation plug-in. It starts the plug-in, keeps one
// interstitial, one rewarded and one banner placement loaded (retrying failed loads on a cyclic
// schedule of waits), reloads a full-screen placement after it was used, turns the end of a rewarded
// video into a result, raises its own events for the ads facade, reports the ad life cycle to the
// analytics client and forwards each impression's revenue to the attribution SDK and the analytics
// client.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/TVRewardedAdResult.h"
#include "platform/core/Component.h"
#include "platform/mediation/MediationNetwork.h"
#include "platform/tasks/Task.h"

namespace tu::attribution {
class Attribution;
}

class TVAdvertisementManager : public tu::Component {
    TU_COMPONENT(TVAdvertisementManager)
public:
    using Signal0 = tu::mediation::Signal<>;
    using Signal1 = tu::mediation::Signal<const std::string&>;
    using Signal2 = tu::mediation::Signal<const std::string&, const std::string&>;

    // The one client: the existing one, or a new object named after the class in the running scene.
    static TVAdvertisementManager* Instance();
    // The client if one exists, without making one (for code that runs while a scene goes away).
    static TVAdvertisementManager* Existing() { return sInstance; }

    bool isRewardAvailable = false;
    bool isMediationInitialized = false;
    bool hasInitMediationStarted = false;
    std::function<void(TVRewardedAdResult)> rewardedAdResultCallback;
    std::string _appId, _appSignature;
    int32_t bannerRequestTimerIndex = 0, interstitialRequestTimerIndex = 0, rewardedRequestTimerIndex = 0;
    std::vector<int32_t> timers;
    std::vector<std::string> defaultTimerList = {"2", "4", "8", "16"};
    std::shared_ptr<tu::mediation::AdObject> _bannerAd, _interstitialAd, _rewardedAd;
    std::string _bannerPlacementName, _interstitialPlacementName, _rewardedPlacementName;

    // Where ads come from and where revenue goes; the process's own unless a test sets its own.
    tu::mediation::MediationNetwork* network = nullptr;
    tu::attribution::Attribution* attribution = nullptr;

    static inline Signal0 OnTaviroAdsSdkInitializedEvent;
    static inline Signal0 OnTaviroAdsAdLoadedEvent;
    static inline Signal2 OnTaviroAdsAdFailedEvent;
    static inline Signal1 OnTaviroAdsInterstitialLoadedEvent;
    static inline Signal2 OnTaviroAdsInterstitialFailedEvent;
    static inline Signal0 OnTaviroAdsInterstitialShownEvent;
    static inline Signal0 OnTaviroAdsInterstitialDismissedEvent;
    static inline Signal1 OnTaviroAdsRewardedVideoLoadedEvent;
    static inline Signal2 OnTaviroAdsRewardedVideoFailedEvent;
    static inline Signal0 OnTaviroAdsRewardedVideoShownEvent;
    static inline Signal1 OnTaviroAdsRewardedVideoReceivedRewardEvent;
    static inline Signal0 OnTaviroAdsRewardedVideoClosedEvent;

    void init(const std::string& appId, const std::string& appSignature, const std::string& bannerPName,
              const std::string& interPName, const std::string& rewardedPName);
    bool isInterstitialReady() const;
    void showInterstitial();
    bool isRewardedVideoAvailable() const;
    void showRewardedVideo();
    void loadBanner();
    void showBanner();
    void hideBanner();
    void destroyBanner();

    int ExecutionOrder() const override { return -500; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    tu::mediation::MediationNetwork& Network() const;
    bool Guard() const;
    void OnPluginStarted(const std::string& error);
    void RequestInterstitial();
    void RequestRewardedAd(const std::string& adUnitId);
    enum class Kind { Banner, Interstitial, Rewarded };
    tu::Task FirstLoad();
    tu::Task StartUpReport();
    tu::Task Retry(Kind kind);
    void OnImpression(const std::string& placement, const tu::mediation::ImpressionTable& table);

    std::vector<std::function<void()>> mUnsubscribe;
    bool mIsCopy = false;
    static inline TVAdvertisementManager* sInstance = nullptr;
};
