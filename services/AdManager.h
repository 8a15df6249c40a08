#pragma once
// The ads facade: every ad of the game goes through it. It decides when an interstitial may show,
// keeps the banner strip in step with the screens, polls whether a rewarded video is ready, shows the
// skip-level button, and hands the result of a rewarded video to whoever pays for its purpose.
#include <functional>
#include <string>
#include <vector>

#include "ads/TVRewardedAdResult.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/tasks/Task.h"
#include "services/RewardedAdsType.h"

namespace tu {
class GameObject;
class RectTransform;
}  // namespace tu
class TVAdvertisementManager;

class AdManager : public tu::Component {
    TU_COMPONENT(AdManager)
public:
    static constexpr int REWARED_CHECK_INTERVAL = 60;  // frames between two polls of rewarded readiness

    tu::Ref<tu::GameObject> SkipButton;
    tu::TaskId mSkipRoutine;
    RewardedAdsType rewardedAdsType = RewardedAdsType::LEVEL_PASS;
    bool mBannerLoaded = false;
    bool SkipOpened = false;
    // The game's identity to the mediation service: maker settings, never source code.
    std::string appId, signature;
    std::string _bannerAdUnits = "TwistUp3D_drd_BNR";
    std::string _interstitialAdUnits = "TwistUp3D_drd_INT";
    std::string _rewardedVideoAdUnits = "TwistUp3D_drd_RW";
    float mLastAdShowedTime = 0.0f;
    int adInterval = 30;
    int interstitialStartLevel = 0;
    tu::Ref<tu::RectTransform> BannerArea;
    bool IsInterstitialOnLevelEnd = false;
    bool IsSdkInitialized = false;
    bool IsRewardedReady = false;
    bool ShowInterstitialFail = true;
    static inline bool mIsBannerNeedsToOpen = false;

    // The store screen, once the game has one: while it is open the banner strip and the skip button
    // stay hidden.
    tu::Ref<tu::GameObject> StoreScreen;

    // Rewards paid by screens still to come (store, gift box, challenges, chest room). Each hook gets
    // true for a video watched to its end and false for a failed or skipped one.
    std::function<void(bool finished)> StoreCoinRewardHook;
    std::function<void(bool finished)> OpenGiftRewardHook;
    std::function<void(bool finished)> ChallengeRetryRewardHook;
    std::function<void(bool finished)> ChestKeyRewardHook;

    void ShowRewarded(RewardedAdsType type);
    void ShowInterstitial(bool checkIDFA);
    void ShowHideBanner(bool show, bool setShow);
    void ShowSkipButton(float delay);
    void HideSkipButton();
    // The window losing or regaining focus.
    void OnApplicationFocus(bool focused);
    // Taps on ad units (nothing subscribes these yet; the mediation service would).
    void BannerClicked(const std::string& adUnit);
    void InterstitialClicked(const std::string& adUnit);
    void RewardedClicked(const std::string& adUnit);

    // The ad client's result for the rewarded video shown last.
    void RewardedAdResult(TVRewardedAdResult result);

    // Heights of the banner area and the banner strip in screen pixels for a screen density.
    static int BannerAreaPixels(float dpi);

    int ExecutionOrder() const override;

protected:
    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnInitialized();
    void OnInterstitialShown();
    static void CheckForAdFailedToLoad(const std::string& placement, const std::string& error);
    bool StoreOpen() const;
    bool LevelCompletedPanelOpen() const;
    tu::Task SkipRoutine(float delay);
    TVAdvertisementManager* Client() const;
    std::vector<std::function<void()>> mUnsubscribe;
};
