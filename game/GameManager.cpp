/*
 * Runs the life of a level in the play scene and connects the scene's other controllers when it is
 * created. OnCreate builds the option objects, reads the remote switches and picks the state
 * machine's first state; the first OnEnable sets up the panels and, without the tap-to-start menu,
 * starts a level. A pass goes through LevelPassed, which saves progress and plans the chest or
 * level-complete panel, and later through NextLevel, which moves the level number on. IsChallenge
 * keeps challenge play out of the normal progress. Scene references are tested before use, so a
 * scene may leave parts out.
 */
#include "game/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "challenges/ChallangesPanel.h"
#include "challenges/ChallengeStates.h"
#include "economy/ChestSliderController.h"
#include "economy/DailyRewardManager.h"
#include "economy/Item.h"
#include "economy/Page.h"
#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "economy/SkinManager.h"
#include "economy/Store.h"
#include "game/CameraManager.h"
#include "game/CameraOptions.h"
#include "game/ExecutionOrder.h"
#include "game/GameOverState.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "game/LevelOptions.h"
#include "game/StartState.h"
#include "game/TapToStartState.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/random/Random.h"
#include "platform/tasks/DelayUtility.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/time/Clock.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "puzzle/EffectManager.h"
#include "puzzle/GameMode.h"
#include "puzzle/GameModeManager.h"
#include "puzzle/InputManager.h"
#include "puzzle/InputOptions.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeOptions.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/TutorialManager.h"
#include "puzzle/VibrationsManager.h"
#include "services/AdManager.h"
#include "services/AttributionEvents.h"
#include "services/IDFAController.h"
#include "services/InAppReviewController.h"
#include "services/PangolinConnection.h"
#include "settings/SettingsPanel.h"

namespace {
// CoinFly asks for a coin about every 0.01 s and the first one lands after 1.2 s, so an eleventh
// coin of one payout is asked for while ten are still in flight.
constexpr int kCoinPoolSize = 10;
// A count lasts this long whatever the amount, so larger payouts simply count faster.
constexpr double kCoinCountSeconds = 1.0;

PlayerPreferences* Prefs() {
    return PlayerPreferences::instance;
}

void SetActive(const tu::Ref<tu::GameObject>& o, bool active) {
    if (o) o->SetActive(active);
}

void SetInteractable(const tu::Ref<tu::Button>& b, bool value) {
    if (b) b->interactable = value;
}

// Rounds to the nearest whole number, halves away from zero: 12.5 gives "13". The running counter
// passes fractions through here on every frame.
std::string WholeNumber(double v) {
    return std::to_string(int64_t(std::llround(v)));
}
}  // namespace

int GameManager::ExecutionOrder() const {
    return ExecutionOrder::GameManager;
}

// The option objects come first because the Initialize calls below hand them out. The leading ::
// names the class, since inside this class the plain name means the member.
void GameManager::OnCreate() {
    Instance = this;
    LevelStartRealTime = float(tu::Clock::Main().realtimeSinceStartup());
    RopeOptions = std::make_shared<::RopeOptions>();
    CameraOptions = std::make_shared<::CameraOptions>();
    InputOptions = std::make_shared<::InputOptions>();
    LevelOptions = std::make_shared<::LevelOptions>();

    // Set before the Initialize calls, so a part that receives this controller can already read
    // these two flags.
    MoveLevelsAB = PangolinConnection::GetRemoteMoveLevels();
    IsShowChest = PangolinConnection::GetChestMode();
    if (RopeController) RopeController->Initialize(RopeOptions);
    // The level manager gets its options by reference, not as a shared pointer, so the
    // LevelOptions member here must go on holding the object.
    if (LevelManager)
        LevelManager->Initialize(*this, *LevelOptions, Solver.get());
    else
        tu::Log::Error("GameManager has no LevelManager");
    if (CameraManager) CameraManager->Initialize(CameraOptions);
    if (EffectManager) EffectManager->Initialize(this, Solver.get());
    if (TutorialManager) TutorialManager->Initialize(this);
    // The coin sprites hang under the store screen in the full game; until it exists, under us.
    if (coinImage) mCoinPool = tu::BasicPool(*coinImage, &gameObject(), kCoinPoolSize);

    // These three are read after the Initialize calls above, so none of those calls may depend on
    // them.
    IsRodOutlineEnabled = PangolinConnection::GetStickOutlineEnabled();
    IsTapToStartOpen = PangolinConnection::GetTapToStartAB();
    IsShowRateUsAndroid = PangolinConnection::GetShowRateUsAndroid();

    // Only the default state is chosen here; nothing is entered yet. If the menu is switched on
    // but the scene has no TapToStartState, the start state is used instead.
    if (GameStateMachine) {
        if (IsTapToStartOpen && TapToStartState)
            GameStateMachine->defaultState = &TapToStartState->gameObject();
        else if (StartState)
            GameStateMachine->defaultState = &StartState->gameObject();
    }
}

// The comparison matters when another controller has already put itself into Instance: the old one
// must not wipe the new one's pointer.
void GameManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

GameManager::~GameManager() {
    if (Instance == this) Instance = nullptr;
}

// First activation. Runs before the state machine's own first activation (execution order), so in the
// mode without the menu the level start below is what enters the start state.
void GameManager::OnEnable() {
    // Activation can happen again after a deactivation; without this guard the panels would be set
    // up twice and a running level would be started over.
    if (mActivatedOnce) return;
    mActivatedOnce = true;
    PangolinConnection::SetInitialTransaction();
    if (Store) Store->Initialize();
    if (ChallengesPanel) ChallengesPanel->Initialize();
    if (SettingsPanel) SettingsPanel->Initialize();
    UpdateCoin(false);
    CheckClaimCoin();
    if (!IsTapToStartOpen && LevelManager) GameStart(LevelManager->GetCurrentLevelID_Index(false));
}

// The store button is opened before the state machine starts the level, because its SetGameMode
// closes the button again for timed and move-limited levels. The two buttons enabled here are the
// ones CheckGameFinished turns off.
void GameManager::GameStart(int levelID_index) {
    if (levelID_index != 0) OpenStoreButton();
    SetInteractable(RestartButton, true);
    SetInteractable(settingButton, true);
    if (GameStateMachine) GameStateMachine->GameStart(levelID_index);
    if (AdManager) AdManager->ShowSkipButton(20);
}

// Resets the level clock and, past level 0, offers the skip and store buttons. It does not enter a
// state: NextLevel calls TurnStartState right after it, and that leads to GameStart.
void GameManager::StartLevel() {
    InitializeLevelStartTime();
    if (LevelManager && LevelManager->CurrentLevel() != 0) {
        if (AdManager) AdManager->ShowSkipButton(20);
        OpenStoreButton();
    }
}

void GameManager::InitializeLevelStartTime() {
    LevelStartRealTime = float(tu::Clock::Main().realtimeSinceStartup());
}

// The one path for a won level. All three waits grow from the same delay: with 1.5 the confetti
// comes after 1.5 s, the level-complete panel after 3 s and the chest after 3.75 s.
void GameManager::LevelPassed(bool showLevelComplete, bool showConfetti, float delay) {
    InputManager::ResetQueue();
    // Has to be read before AddGiftExp below, so that the level-end state holds the experience
    // from before this level.
    if (gameOverState && Prefs()) gameOverState->oldExp = float(Prefs()->GetGiftExp());
    // A challenge records its result on its own item and skips everything in the other branch: no
    // gift experience, no saved level, no panel and no completed report.
    if (IsChallenge) {
        ChallangeItem* item =
            ChallengeReachedState::Instance ? ChallengeReachedState::Instance->CurrentItem : nullptr;
        GameMode* mode = GameStateMachine ? GameStateMachine->CurrentGameMode() : nullptr;
        if (item && mode && mode->ModeInfo()) item->SetPassed(mode->ModeInfo()->CurrentValue);
    } else {
        if (Prefs()) Prefs()->AddGiftExp();
        // Saves the next level now, while the live number moves on only in NextLevel. With
        // CurrentLevel() at 4 the store holds 5, so closing the app on the panel loses no
        // progress.
        if (LevelManager)
            PlayerPreferences::Prefs().SetInt(PreferenceKeys::LastLevel, LevelManager->CurrentLevel() + 1);
        if (showLevelComplete) {
            // CheckChest is asked after AddGiftExp, so the experience of this level already
            // counts. Chest and panel exclude each other here; the chest state takes over from
            // this point.
            if (IsShowChest && Prefs() && Prefs()->CheckChest())
                tu::DelayUtility::DelayedAction(
                    *this,
                    [this] {
                        if (GameStateMachine) GameStateMachine->OpenChestState();
                    },
                    delay * 2.5, false);
            else
                tu::DelayUtility::DelayedAction(
                    *this, [this] { OpenLevelCompletedPanel(); }, delay * 2.0, false);
        }
        PangolinConnection::LevelCompleted();
    }
    if (RopeController) RopeController->GameOver();
    // For a challenge the state machine decides from this call whether the win screen follows; for
    // a normal level it opens the level-end state.
    if (GameStateMachine) GameStateMachine->GameOver(true, delay);
    if (showConfetti)
        tu::DelayUtility::DelayedAction(
            *this,
            [this] {
                if (EffectManager) EffectManager->EnableConfetti();
            },
            delay, false);
}

// Sets the coins, closes the panel and goes on to the next level. A duration of exactly 0 does all
// of it without a wait; any other value waits that long before the coins are set and another 0.6 s
// before the panel closes.
tu::Task GameManager::Next(float val, float duration) {
    if (duration == 0.0f) {
        if (Prefs()) Prefs()->SetCoin(val, false);
        CloseLevelCompletedPanel();
        NextLevel();
        co_return;
    }
    co_await tu::WaitForSecondsRealtime(duration);
    if (Prefs()) Prefs()->SetCoin(val, true);
    co_await tu::WaitForSecondsRealtime(0.6);
    CloseLevelCompletedPanel();
    NextLevel();
}

void GameManager::NextLevel() {
    if (IsTapToStartOpen && GameStateMachine && LevelManager) {
        // Taken before LevelManager->NextLevel() below, so the map gets the level just passed. Its
        // caller adds 2: index 4, shown as level 5, leads to level 6.
        GameStateMachine->MapCurrentLevel = LevelManager->CurrentLevel();
        // A reached challenge takes the place of the menu; CheckChallengeReached has then already
        // switched the state.
        if (!CheckChallengeReached()) GameStateMachine->TurnTapToStartState();
    }
    // Leaving a challenge must not move the main level number, so the advance and the reports tied
    // to it are skipped.
    if (!IsChallenge && LevelManager) {
        LevelManager->NextLevel();
        AttributionEvents::SendLevelMilestone(LevelManager->CurrentLevel() + 1);
        LevelManager->CheckSocialEventLevel(LevelManager->CurrentLevel() + 1);
    }
    GameOver();
    // The interstitial has two possible places, here or in OpenLevelCompletedPanel, and the same
    // flag selects one of them, so one pass does not ask at both.
    if (AdManager && !AdManager->IsInterstitialOnLevelEnd) AdManager->ShowInterstitial(true);
    // With the menu on, the state was chosen above and the player starts the level from there.
    // Otherwise it starts now, and the chest bar opens last because it judges the level when it is
    // activated.
    if (!IsTapToStartOpen) {
        StartLevel();
        if (GameStateMachine) GameStateMachine->TurnStartState();
        if (IsShowChest) OpenChestSlider();
    }
}

// More than a check: when it returns true it has already entered the challenge-reached state, so
// the caller must not enter another one.
bool GameManager::CheckChallengeReached() {
    if (!ChallengesPanel || !GameStateMachine || !ChallengesPanel->GetChallengeWithLevel()) return false;
    GameStateMachine->TurnChallengeReachedState();
    return true;
}

// Tells the level manager alone. Stopping the ropes and changing the state is the work of
// StopGame.
void GameManager::GameOver() {
    if (LevelManager) LevelManager->GameOver(false);
}

void GameManager::StopGame(bool gameOver, float delay) {
    if (RopeController) RopeController->GameOver();
    if (GameStateMachine) GameStateMachine->GameOver(gameOver, delay);
}

// Everything happens within one call: StopGame marks the attempt finished and changes the state,
// the level manager ends the old level, and GameStart clears the finished mark and enters the
// start state. The order matters, since a StopGame placed last would end the new attempt.
void GameManager::Restart(int levelID_index, bool gameOver) {
    StopGame(gameOver, 1.5f);
    GameOver();
    GameStart(levelID_index);
}

void GameManager::Restart_OnClick() {
    if (IsChallenge) {
        ChallengeInfo info = ChallengeReachedState::GetChallengeInfo();
        PangolinConnection::PlayerTapsRestartButton(info.challengeID, info.levelID, info.mode);
    } else {
        PangolinConnection::RestartTapped();
    }
    // In menu mode CreateLevel has to be set before Restart enters the start state.
    if (IsTapToStartOpen) {
        if (StartState) StartState->CreateLevel = true;
        if (LevelManager) LevelManager->GameOver(true);
    }
    // Prefers the ID recorded for the running attempt, so a retry plays the same level again; the
    // level manager is asked only when no record exists.
    int id = GameModeManager && GameModeManager->CurrentGameModeInfo
                 ? GameModeManager->CurrentGameModeInfo->LevelID_Index
                 : (LevelManager ? LevelManager->GetCurrentLevelID_Index(false) : 0);
    // Passing false keeps the state machine from treating the restart as a won challenge, even if
    // all rods happen to be finished.
    Restart(id, false);
    if (AdManager) AdManager->ShowInterstitial(true);
}

void GameManager::TurnStatesBack() {
    if (GameStateMachine) GameStateMachine->TurnSelectState();
}

// Ends nothing by itself: once no rope is unfinished it locks the restart and settings buttons,
// which GameStart unlocks again. Empty entries are skipped, and a level without ropes counts as
// finished.
void GameManager::CheckGameFinished() {
    if (!LevelManager) return;
    for (auto& rope : LevelManager->Ropes)
        if (rope && !rope->IsFinished()) return;
    SetInteractable(RestartButton, false);
    SetInteractable(settingButton, false);
}

// Without anim the text jumps to the balance and a running count is dropped. With anim only the
// count is prepared, and Update writes the numbers.
void GameManager::UpdateCoin(bool anim) {
    float balance = Prefs() ? Prefs()->GetCoin() : 0.0f;
    if (!coinText) return;
    if (!anim) {
        mCoinCount.active = false;
        coinText->text = WholeNumber(balance);
        return;
    }
    // Start from the number on screen; the counter only ever holds numbers written here.
    char* end = nullptr;
    // Reading the text back lets a new count begin in the middle of an old one without a jump. A
    // text that does not start with a number leaves end at its beginning, and the count then
    // starts from the balance, so nothing appears to move.
    double shown = std::strtod(coinText->text.c_str(), &end);
    if (end == coinText->text.c_str() || !std::isfinite(shown)) shown = balance;
    mCoinCount = {true, float(shown), balance, tu::Clock::Main().time()};
}

// Linear count by elapsed share: from 100 to 250 at t = 0.4 the text shows 160. At the end the
// target itself is written, so no rounding of the last step remains.
void GameManager::Update() {
    if (!mCoinCount.active || !coinText) return;
    double t = (tu::Clock::Main().time() - mCoinCount.start) / kCoinCountSeconds;
    if (t >= 1.0) {
        mCoinCount.active = false;
        coinText->text = WholeNumber(mCoinCount.to);
        return;
    }
    coinText->text = WholeNumber(mCoinCount.from + (mCoinCount.to - mCoinCount.from) * t);
}

// When the amount is 0 the claim is marked at once instead of opening a panel with nothing to
// give.
void GameManager::CheckClaimCoin() {
    if (!Prefs() || !Prefs()->IsClaimCoinReady()) return;
    if (GetClaimCoin() != 0)
        SetActive(claimCoinPanel, true);
    else
        Prefs()->SetClaimCoin();
}

// The amount depends on the 1-based level, tested from the top down because each lower test also
// accepts higher levels. With a base of 100, level 50 gives 0, level 51 gives 100, level 101 gives
// 200 and level 200 gives 300.
int GameManager::GetClaimCoin() const {
    int a = PangolinConnection::GetOpenNowEnvironmentCoin();
    int n = LevelManager ? LevelManager->CurrentLevel() + 1 : 1;
    if (n >= 200) return 3 * a;
    if (n >= 101) return 2 * a;
    if (n >= 51) return a;
    return 0;
}

// Clears the screen for the panel: chest bar, store, store button, unlock and skip buttons and the
// mode counters all go.
void GameManager::OpenLevelCompletedPanel() {
    if (IsShowChest) CloseChestSlider();
    if (AdManager && AdManager->IsInterstitialOnLevelEnd) AdManager->ShowInterstitial(true);
    if (Store) Store->gameObject().SetActive(false);
    CloseStoreButton();
    SetActive(LevelCompletedPanel, true);
    HideUnlockButton();
    if (AdManager) AdManager->HideSkipButton();
    if (GameStateMachine) GameStateMachine->ResetAll();
    // NextLevel has not run yet, so these indexes are the level just passed: the first and the
    // thirtieth.
    if (LevelManager && (LevelManager->CurrentLevel() == 0 || LevelManager->CurrentLevel() == 29) &&
        Prefs() && Prefs()->IsRateUsReady())
        OpenRateUs();
}

// Disable is called while the panel is still active, and not at all when it was not showing, as
// after a skipped level.
void GameManager::CloseLevelCompletedPanel() {
    if (LevelCompletedPanel && LevelCompletedPanel->activeSelf()) {
        if (gameOverState) gameOverState->Disable();
    }
    SetActive(LevelCompletedPanel, false);
}

void GameManager::OpenGiftScreen() {
    SetActive(GiftPanel, true);
}

void GameManager::OpenRateUs() {
    // With the review switch on, the platform's rating sheet replaces our own prompt.
    if (IsShowRateUsAndroid) {
        if (auto* review = TaviroCore::InAppReview::InAppReviewController::Instance)
            review->ShowInAppReview();
        else
            tu::Log::Warning("GameManager: no in-app review controller; no rating asked");
        return;
    }
    // OpenCloseStore is a toggle, so it may be called only while the store is open; otherwise it
    // would open it. From here input stays off until CloseRateUs.
    if (Store && Store->gameObject().activeSelf()) OpenCloseStore();
    if (InputManager) InputManager->InputEnabled = false;
    SetActive(rateUsContent, true);
}

void GameManager::CloseRateUs() {
    if (InputManager) InputManager->InputEnabled = true;
    SetActive(rateUsContent, false);
}

void GameManager::OpenIDFA(IDFA_ShowType iDFA_ShowType) {
    if (InputManager) InputManager->InputEnabled = false;
    if (!IDFAContent) {
        tu::Log::Error("GameManager: no consent controller; no consent screen");
    } else {
        IDFAContent->ShowIDFA(iDFA_ShowType);
    }
    // Nothing planned for this request: the game must not be left without input.
    if (InputManager && (!IDFAContent || !IDFAContent->isOpen)) InputManager->InputEnabled = true;
}

void GameManager::CloseIDFA() {
    if (InputManager) InputManager->InputEnabled = true;
    if (IDFAContent) IDFAContent->CloseScreen();
}

void GameManager::OpenCloseStore() {
    if (!Store) return;
    // Either of the two hints will do, since the store can be opened from the level or from the
    // menu.
    bool badge = (OpenStoreExclamation && OpenStoreExclamation->activeSelf()) ||
                 (OpenStoreExclamationTapToStart && OpenStoreExclamationTapToStart->activeSelf());
    if (badge) {
        // The hint moves onto the tabs of the pages the balance now covers.
        float coin = Prefs() ? Prefs()->GetCoin() : 0.0f;
        // Pages and tab marks are matched by index, and a page without a mark is skipped. A page
        // earns its mark when it holds at least one unopened item and the balance reaches its
        // price: 500 coins are enough for a price of 500.
        for (size_t i = 0; i < Store->mPages.size(); ++i) {
            ::Page* page = Store->mPages[i].get();
            if (!page || i >= Store->TabExclamations.size() || !Store->TabExclamations[i]) continue;
            bool unowned = std::any_of(page->mItems.begin(), page->mItems.end(),
                                       [](const tu::Ref<Item>& cell) { return cell && !cell->IsOpened; });
            if (unowned && double(coin) >= double(page->OpenCoinValue))
                Store->TabExclamations[i]->SetActive(true);
        }
        SetActive(OpenStoreExclamation, false);
        SetActive(OpenStoreExclamationTapToStart, false);
    }
    Store->gameObject().SetActive(!Store->gameObject().activeSelf());
}

void GameManager::StoreTapped_Ingame() {
    PangolinConnection::StoreTapped("in_game");
}
void GameManager::StoreTapped_TapToStart() {
    PangolinConnection::StoreTapped("tap_to_start");
}
void GameManager::OpenStoreButton() {
    SetActive(storeButton, true);
}
void GameManager::CloseStoreButton() {
    SetActive(storeButton, false);
}
// The bar decides on its activation whether this level counts (chest mode, no challenge or tutorial).
void GameManager::OpenChestSlider() {
    if (!chestSlider) return;
    chestSlider->gameObject().SetActive(false);  // a new level: the bar and its combo start afresh
    chestSlider->gameObject().SetActive(true);
}
void GameManager::CloseChestSlider() {
    if (chestSlider) chestSlider->gameObject().SetActive(false);
}

// Reports count levels from 1, so index 0 is level 1; 1 is also the answer without a level
// manager.
int GameManager::GetPangolinEventLevel() const {
    return LevelManager ? LevelManager->CurrentLevel() + 1 : 1;
}

// The flag is set only once a calendar exists, so an early call without one does not block a later
// call.
void GameManager::InitializeDailyRewards() {
    if (mDailyRewardsInitialized || !DailyRewardManager) return;
    mDailyRewardsInitialized = true;
    // The callbacks hold their own copy of this reference and test it on each call. The last
    // callback captures this controller instead and works out the level when it is asked, not now.
    tu::Ref<::SkinManager> skins = SkinManager;
    DailyRewardManager->Initialize(
        *this,
        [skins](int id, int value, glm::vec3 at) {
            if (skins) skins->Claimed(id, value, at);
        },
        [skins](int storeID) { return skins && skins->IsItemExistAndClaimable(storeID); },
        [this] { return GetPangolinEventLevel(); });
}

// ---------------------------------------------------------------------------------------------
// Assists

void GameManager::SkipLevel() {
    // Only asks for the video and reports the tap; the level is passed in LevelPassReward.
    if (AdManager) AdManager->ShowRewarded(RewardedAdsType::LEVEL_PASS);
    PangolinConnection::SkipLevelTapped();
}

// The level counts as passed (progress saved, gift experience, the completed report) with no panel,
// no confetti and no coins, and the next level starts at once.
void GameManager::LevelPassReward() {
    // With both flags false LevelPassed plans no panel, chest or confetti, which would otherwise
    // appear in the middle of the level that NextLevel starts.
    LevelPassed(false, false, 1.5f);
    NextLevel();
}

void GameManager::UnlockChain() {
    if (AdManager) AdManager->ShowRewarded(RewardedAdsType::UNLOCK);
    PangolinConnection::RemoveLocksTapped();
}

void GameManager::UnlockChainsReward() {
    if (LevelManager) LevelManager->RemoveLocks();
    HideUnlockButton();
}

// An earlier wait is stopped first, so at most one routine can show the button. No new wait begins
// in a challenge, in a level without locks or while the menu is up.
void GameManager::ShowUnlockButton() {
    if (mSkipRoutine) tu::Tasks::Stop(mSkipRoutine);
    mSkipRoutine = {};
    const bool tapToStartActive = TapToStartState && TapToStartState->gameObject().activeInHierarchy();
    if (IsChallenge || !LevelManager || !LevelManager->IsLevelLocked() || tapToStartActive) return;
    mSkipRoutine = tu::Tasks::Start(*this, UnlockButtonRoutine());
}

// Hiding the object is not enough: a routine still waiting for a video would show the button again
// later.
void GameManager::HideUnlockButton() {
    if (mSkipRoutine) tu::Tasks::Stop(mSkipRoutine);
    mSkipRoutine = {};
    SetActive(unlockButton, false);
}

// Uses activeInHierarchy, so a screen that is switched on under an inactive parent does not count
// as covering.
bool GameManager::CoveringScreenOpen() const {
    const bool panel = LevelCompletedPanel && LevelCompletedPanel->activeInHierarchy();
    const bool store = AdManager && AdManager->StoreScreen && AdManager->StoreScreen->activeInHierarchy();
    return panel || store;
}

// Waits without a time limit for a rewarded video. The covering screens are checked last because
// one may have opened during the wait; in that case the routine ends without showing the button.
tu::Task GameManager::UnlockButtonRoutine() {
    co_await tu::WaitUntil([this] { return AdManager && AdManager->IsRewardedReady; });
    co_await tu::NextPhysicsStep();
    if (!CoveringScreenOpen()) SetActive(unlockButton, true);
}

void GameManager::CoinAnimation(glm::vec3 startPos, glm::vec3 endPos, int count, tu::GameObject* parent,
                                std::function<void()> action) {
    // CoinFly goes on after this call has returned, so it takes its arguments by value and holds
    // the parent as a Ref, not as the raw pointer given here.
    tu::Tasks::Start(*this, CoinFly(startPos, endPos, count, parent, std::move(action)));
}

tu::Task GameManager::CoinFly(glm::vec3 startPos, glm::vec3 endPos, int count, tu::Ref<tu::GameObject> parent,
                              std::function<void()> action) {
    for (int i = 0; i < count; ++i) {
        // A full pool logs and yields nothing: that coin is left out.
        tu::GameObject* coin = mCoinPool.GetInstance();
        if (coin) {
            tu::Transform& t = coin->transform();
            t.localScale = glm::vec3(0.0f);
            if (parent) coin->SetParent(parent.get(), false);
            coin->SetAsLastSibling();
            // A random point inside a circle of radius 0.3 around the start.
            float angle = tu::Random::Global().Range(0.0f, 6.2831853f);
            // The square root spreads the coins evenly over the circle's area. A random value of
            // 0.25 gives radius 0.15: half the radius encloses a quarter of the area. Without it
            // they would crowd at the centre.
            float radius = 0.3f * std::sqrt(tu::Random::Global().Value());
            t.SetPosition(startPos + glm::vec3(radius * std::cos(angle), radius * std::sin(angle), 0.0f));
            tu::Ref<tu::GameObject> ref = coin;
            // The action hangs on coin 0 alone, so it runs once, at the first landing, and not
            // once per coin.
            const bool first = i == 0;
            tu::Sequence s = tu::Tweens::CreateSequence();
            s.Append(tu::Tweens::Scale(t, 0.8f, 0.3));
            // The flight begins after the 0.3 s of growing, and 0.02 s later for each further
            // coin: coin 5 leaves 0.4 s after it appeared. This stretches the row of coins beyond
            // the 0.01 s between their starts.
            s.Insert(0.3 + 0.02 * i, tu::Tweens::Move(t, endPos, 0.9)
                                         .SetEase(tu::Ease::InBack)
                                         .OnComplete([this, ref, first, action] {
                                             if (first && action) action();
                                             if (VibrationsManager) VibrationsManager->PlaySuccess();
                                             if (ref) ref->SetActive(false);
                                         }));
            s.SetUpdate(true);
        }
        co_await tu::WaitForSecondsRealtime(0.01);
    }
}
