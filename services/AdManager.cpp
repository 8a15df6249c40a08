/*
 * Runs the game's ads through one client: OnCreate hands it the ad units and subscribes to its
 * signals, and the banner, interstitial and analytics code reacts to them. A rewarded video takes
 * two steps: ShowRewarded stores the purpose in rewardedAdsType, and RewardedAdResult later reads
 * it to decide who is paid. Interstitials and finished rewarded videos share mLastAdShowedTime, so
 * either one restarts the wait for the next interstitial. The banner has a lasting wish,
 * mIsBannerNeedsToOpen, apart from whether its area is active at the moment.
 */
#include "services/AdManager.h"

#include <cmath>

#include "ads/TVAdvertisementManager.h"
#include "analytics/Pangolin.h"
#include "analytics/Params.h"
#include "game/ExecutionOrder.h"
#include "game/GameManager.h"
#include "game/GameOverState.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "game/SecondChancePanel.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/mediation/MediationNetwork.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "services/PangolinConnection.h"

namespace {

float Now() {
    return float(tu::Clock::Main().realtimeSinceStartup());
}

GameManager* Game() {
    return GameManager::Instance;
}

// Gives 0 when there is no game or level manager, which ShowSkipButton treats as a level without
// the button.
int CurrentLevel() {
    GameManager* gm = Game();
    return gm && gm->LevelManager ? gm->LevelManager->CurrentLevel() : 0;
}

// Screen pixels per unit of the canvas a widget is drawn on.
float PixelsPerUnit(const tu::RectTransform& rect) {
    // Without a canvas the factor is 1, so pixel sizes pass through unchanged.
    const tu::Canvas* canvas = tu::Canvas::RootOf(rect.gameObject());
    return canvas ? canvas->scaleFactor() : 1.0f;
}

}  // namespace

int AdManager::ExecutionOrder() const {
    return ExecutionOrder::AdManager;
}

int AdManager::BannerAreaPixels(float dpi) {
    // Scales 54 units from a base of 160 dpi and rounds: 160 dpi gives 54 pixels, 320 gives 108,
    // and 420 gives 141.75, so 142.
    return int(std::lround(dpi / 160.0f * 54.0f));
}

TVAdvertisementManager* AdManager::Client() const {
    return TVAdvertisementManager::Existing();
}

void AdManager::OnCreate() {
    IsSdkInitialized = false;
    ShowInterstitialFail = PangolinConnection::IsShowInterstitialFailPanel();
    if (BannerArea) {
        glm::vec2 size = BannerArea->sizeDelta;
        // sizeDelta is in canvas units, so the pixel height is divided by the canvas scale: at 320
        // dpi and a scale of 2, 108 pixels become 54 units.
        size.y = float(BannerAreaPixels(tu::Screen::Main().dpi)) / PixelsPerUnit(*BannerArea);
        BannerArea->sizeDelta = size;
    }
    adInterval = PangolinConnection::GetAdInterval();
    interstitialStartLevel = PangolinConnection::GetInterstitialStartLevel();

    TVAdvertisementManager* client = TVAdvertisementManager::Instance();
    if (client) {
        client->init(appId, signature, _bannerAdUnits, _interstitialAdUnits, _rewardedVideoAdUnits);
        // The callback holds this component's address, which is why OnDestroy clears it.
        client->rewardedAdResultCallback = [this](TVRewardedAdResult r) { RewardedAdResult(r); };
    } else {
        tu::Log::Error("AdManager: no ad client; ads stay off");
    }
    // Subscribes and stores the matching removal, so OnDestroy need not know the signals. The
    // signal is captured by reference and must outlive this component.
    auto keep = [this](auto& signal, auto fn) {
        auto token = signal.Add(std::move(fn));
        mUnsubscribe.push_back([&signal, token] { signal.Remove(token); });
    };
    keep(TVAdvertisementManager::OnTaviroAdsSdkInitializedEvent, [this] { OnInitialized(); });
    keep(TVAdvertisementManager::OnTaviroAdsInterstitialShownEvent, [this] { OnInterstitialShown(); });
    keep(TVAdvertisementManager::OnTaviroAdsRewardedVideoShownEvent,
         [] { PangolinConnection::RewardedAdImpression(); });
    keep(TVAdvertisementManager::OnTaviroAdsAdFailedEvent,
         [](const std::string& first, const std::string& second) {
             tu::Log::Debug("TaviroAdsAdFailed : arg1 : ", first, " arg2 : ", second);
         });
    keep(TVAdvertisementManager::OnTaviroAdsAdLoadedEvent, [this] {
        if (TVAdvertisementManager* c = Client()) c->showBanner();
    });
    IsInterstitialOnLevelEnd = PangolinConnection::GetInterstitialPlacement() == "level_end";

    // The client's own network wins, so failures are heard from the network it uses; otherwise the
    // shared one serves.
    tu::mediation::MediationNetwork& net =
        client && client->network ? *client->network : tu::mediation::MediationNetwork::Main();
    // Load signals carry four strings, of which only the placement and the error matter here; the
    // show signals below fit the handler directly.
    auto loadFailed = [](const std::string& placement, const std::string&, const std::string&,
                         const std::string& error) { CheckForAdFailedToLoad(placement, error); };
    keep(net.BannerLoadFinished, loadFailed);
    keep(net.RewardedLoadFinished, loadFailed);
    keep(net.InterstitialLoadFinished, loadFailed);
    keep(net.RewardedShowFinished, CheckForAdFailedToLoad);
    keep(net.InterstitialShowFinished, CheckForAdFailedToLoad);
    // The wish is static and outlives a component, so each new one resets it.
    mIsBannerNeedsToOpen = true;
}

void AdManager::OnDestroy() {
    // The handlers capture this component, so they must be gone before it is.
    for (auto& unsubscribe : mUnsubscribe) unsubscribe();
    mUnsubscribe.clear();
    if (TVAdvertisementManager* c = Client()) c->rewardedAdResultCallback = nullptr;
}

void AdManager::OnInitialized() {
    IsSdkInitialized = true;
    if (TVAdvertisementManager* c = Client()) c->loadBanner();
    // Must be set before the call below, since ShowHideBanner does nothing visible until then.
    // Passing the wish back in applies whatever was asked for during start-up.
    mBannerLoaded = true;
    ShowHideBanner(mIsBannerNeedsToOpen, true);
}

// With setShow the call changes the lasting wish; without it, only the strip for now. Losing focus
// calls (false, false), so the strip goes but the wish stays, and regaining focus brings it back.
// The wish is recorded even before the banner is loaded.
void AdManager::ShowHideBanner(bool show, bool setShow) {
    if (setShow) mIsBannerNeedsToOpen = show;
    if (!mBannerLoaded) return;
    if (!show) {
        if (BannerArea) BannerArea->gameObject().SetActive(false);
    } else if (BannerArea) {
        BannerArea->gameObject().SetActive(true);
    }
}

void AdManager::OnApplicationFocus(bool focused) {
    if (!focused)
        ShowHideBanner(false, false);
    else if (mIsBannerNeedsToOpen)
        ShowHideBanner(true, false);
}

void AdManager::ShowInterstitial(bool) {
    if (CurrentLevel() < interstitialStartLevel) return;
    TVAdvertisementManager* c = Client();
    if (!c) return;
    // The comparison is strict: with an interval of 30 and the last ad at 100 s, a call at 130 s
    // is refused and one at 131 s may show. As the last time starts at 0, the first interstitial
    // also waits out the interval from start-up.
    if (Now() - mLastAdShowedTime > float(adInterval) && c->isInterstitialReady()) c->showInterstitial();
}

void AdManager::OnInterstitialShown() {
    PangolinConnection::InterstitialAdImpression();
    ShowHideBanner(mIsBannerNeedsToOpen, true);
    // The wait starts when the ad is reported shown, so a request that shows nothing does not use
    // it up.
    mLastAdShowedTime = Now();
}

// Until the client reports that it is up there is nothing to ask (and asking would only log the
// client's not-initialised error once a second, for ever after a failed start).
void AdManager::Update() {
    // Readiness is refreshed only on frames divisible by the interval, so ShowRewarded and
    // SkipRoutine may act on a value up to 59 frames old.
    if (tu::Clock::Main().frameCount() % REWARED_CHECK_INTERVAL != 0) return;
    TVAdvertisementManager* c = Client();
    IsRewardedReady = IsSdkInitialized && c && c->isRewardedVideoAvailable();
}

void AdManager::ShowRewarded(RewardedAdsType type) {
    // The client's result says only how the video ended, so the purpose must be stored before it
    // starts.
    rewardedAdsType = type;
    if (!IsRewardedReady) return;
    // The strip goes while the video plays; the wish stays, so it comes back afterwards.
    if (BannerArea) BannerArea->gameObject().SetActive(false);
    if (TVAdvertisementManager* c = Client()) c->showRewardedVideo();
}

void AdManager::RewardedAdResult(TVRewardedAdResult result) {
    GameManager* gm = Game();
    const bool finished = result == TVRewardedAdResult::Finished;
    if (result == TVRewardedAdResult::Skipped) PangolinConnection::RewardedAdSkipped();
    if (finished) {
        mLastAdShowedTime = Now();
        PangolinConnection::RewardedAdCompleted();
    }
    // Hooks are also told about unfinished videos, so their owner can respond; a missing hook only
    // logs a warning.
    auto hook = [&](const std::function<void(bool)>& h) {
        if (h)
            h(finished);
        else
            tu::Log::Warning("AdManager: nothing pays for a ", RewardedAdsTypeName(rewardedAdsType),
                             " video yet");
    };
    SecondChancePanel* chance =
        gm && gm->GameStateMachine && gm->GameStateMachine->SecondChanceState
            ? gm->GameStateMachine->SecondChanceState->GetComponent<SecondChancePanel>()
            : nullptr;
    // Purposes differ when the video was not finished: level pass and unlock do nothing, triple
    // coins and the three-move retry call back into their panel or state, and the hooks receive
    // false.
    switch (rewardedAdsType) {
        case RewardedAdsType::LEVEL_PASS:
            if (finished && gm) gm->LevelPassReward();
            break;
        case RewardedAdsType::GET_3X_COIN:
            if (gm && gm->gameOverState) {
                if (finished) {
                    gm->gameOverState->GiveCoinReward();
                } else {
                    gm->gameOverState->ButtonInfo(false, true);
                    gm->gameOverState->StartOpenContinue(0);
                }
            }
            break;
        case RewardedAdsType::STORE_COIN:
            hook(StoreCoinRewardHook);
            break;
        case RewardedAdsType::OPEN_GIFT:
            hook(OpenGiftRewardHook);
            break;
        case RewardedAdsType::UNLOCK:
            if (finished && gm) gm->UnlockChainsReward();
            break;
        case RewardedAdsType::CHALLENGE_RETRY:
            hook(ChallengeRetryRewardHook);
            break;
        case RewardedAdsType::FAIL_RETRY_3_MOVES:
            if (finished) {
                if (gm && gm->GameStateMachine) gm->GameStateMachine->TurnGame3Move();
            } else if (chance) {
                chance->StartAdButton();
            }
            break;
        case RewardedAdsType::GET_X1_CHESTKEY:
            hook(ChestKeyRewardHook);
            break;
    }
    // Brings back the strip that ShowRewarded hid, whatever the result, unless the store is open.
    if (!StoreOpen()) {
        if (TVAdvertisementManager* c = Client()) c->showBanner();
        if (BannerArea) BannerArea->gameObject().SetActive(true);
    }
}

void AdManager::ShowSkipButton(float delay) {
    // Stopping the earlier routine first keeps at most one waiting, and drops a leftover one even
    // when this level gets no button.
    if (mSkipRoutine) tu::Tasks::Stop(mSkipRoutine);
    mSkipRoutine = {};
    const int level = CurrentLevel();
    GameManager* gm = Game();
    if (level == 0 || level == 6 || (gm && gm->IsChallenge)) return;
    mSkipRoutine = tu::Tasks::Start(*this, SkipRoutine(delay));
}

tu::Task AdManager::SkipRoutine(float delay) {
    co_await tu::WaitForSeconds(delay);
    // This wait has no time limit; it ends when a video is ready or the routine is stopped.
    co_await tu::WaitUntil([this] { return IsRewardedReady; });
    // Set before the screen check, so it records that the button was due even if an open panel
    // keeps it hidden.
    SkipOpened = true;
    if (LevelCompletedPanelOpen() || StoreOpen()) co_return;
    if (SkipButton) SkipButton->SetActive(true);
}

void AdManager::HideSkipButton() {
    // The routine must stop too, or it could show the button again after this call.
    if (mSkipRoutine) tu::Tasks::Stop(mSkipRoutine);
    mSkipRoutine = {};
    SkipOpened = false;
    if (SkipButton) SkipButton->SetActive(false);
}

bool AdManager::StoreOpen() const {
    return StoreScreen && StoreScreen->activeInHierarchy();
}

bool AdManager::LevelCompletedPanelOpen() const {
    GameManager* gm = Game();
    return gm && gm->LevelCompletedPanel && gm->LevelCompletedPanel->activeInHierarchy();
}

void AdManager::CheckForAdFailedToLoad(const std::string& placement, const std::string& error) {
    tu::Log::Debug("CheckForAdFailedToLoad placementName: ", placement, " error: ", error);
    // An empty error counts as success: it is logged above but sends no event.
    if (error.empty()) return;
    GameManager* gm = Game();
    pangolin::Pangolin::Event("ad_failed_to_load", gm ? gm->GetPangolinEventLevel() : 1,
                              pangolin::Params::New().Set("placement_name", placement).Set("error", error));
}

void AdManager::BannerClicked(const std::string&) {
    PangolinConnection::BannerAdTapped();
}
void AdManager::InterstitialClicked(const std::string&) {
    PangolinConnection::InterstitialAdTapped();
}
void AdManager::RewardedClicked(const std::string&) {
    PangolinConnection::RewardedAdTapped();
}
