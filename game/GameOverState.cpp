/*
 * Runs the level-end screen: works out the coin reward, animates a bar towards the next mechanic
 * or gift, and takes the claim. OnEnable resets the screen and starts LayoutRoutine, which waits,
 * starts the video watcher and lays out the contents. CheckGift and CheckMechanicProgression
 * choose the bar and Update drives it; a gift bar opens the reward when it has filled. A claim
 * sets mClaimed, which shuts out a second plain claim, and starts GameManager::Next on this
 * component to pay and move on.
 */
#include "game/GameOverState.h"

#include <algorithm>
#include <cmath>

#include "economy/GiftController.h"
#include "economy/PlayerPreferences.h"
#include "economy/Store.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdManager.h"
#include "services/PangolinConnection.h"

namespace {
void SetActive(const tu::Ref<tu::GameObject>& o, bool active) {
    if (o) o->SetActive(active);
}
void SetInteractable(const tu::Ref<tu::Button>& b, bool v) {
    if (b) b->interactable = v;
}
std::string Whole(double v) {
    return std::to_string(int64_t(std::llround(v)));
}

// Video buttons wait on the facade's polled flag.
bool RewardedReady() {
    // Instance is looked up on each call, so a task polling this reads false once the controller
    // has gone.
    GameManager* gm = GameManager::Instance;
    return gm && gm->AdManager && gm->AdManager->IsRewardedReady;
}

bool PanelShowing() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->LevelCompletedPanel && gm->LevelCompletedPanel->activeInHierarchy();
}
}  // namespace

// With 5 coins per level, level 12 gives 60, level 80 reaches the cap of 400, and later levels
// stay there.
float GameOverState::LevelCoin(float coinExperience, int levelNumber) {
    return std::clamp(coinExperience * float(levelNumber), 0.0f, 400.0f);
}

void GameOverState::OnCreate() {
    // With mechanic progress switched off, the screen is in gift mode from the start. Otherwise
    // CalculateMechanicExp turns it on once the mechanics are passed, and no method below turns it
    // off again.
    GiftProgressFilling = !PangolinConnection::GetMechanicProgressActive();
    claim3RemoteParameter = PangolinConnection::GetClaimx3Type();
    getx3_skiptext_interval = PangolinConnection::GetClaimSkipTextInterval();
}

// Turns three level ids into positions in the play order, so they can be compared with
// CurrentLevel(). In an order of 3, 6, 9 the id 6 gives 1; an id that is not in the order gives
// -1.
void GameOverState::OnStart() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return;
    const auto& order = gm->LevelManager->LevelIndexes();
    auto positionOf = [&](int id) {
        auto it = std::find(order.begin(), order.end(), id);
        return it == order.end() ? -1 : int(it - order.begin());
    };
    mKnodeLevel = positionOf(6);
    mLockLevel = positionOf(71);
    mMultiRingLevel = positionOf(79);
}

void GameOverState::OnEnable() {
    // The mechanic positions are needed by the layout task, which may run before the first update.
    if (!hasStarted()) OnStart();
    mClaimed = false;
    // Drops a bar left from the last showing, which Update would otherwise go on filling.
    mBar = {};
    SetActive(NewMechanicText, false);
    SetActive(NewMechanicUnlockedText, false);
    SetActive(adsCoinButtonCountDown, false);
    SetActive(ContinueText, false);
    SetInteractable(TapToContinue, false);
    // The plain claim is available from the start; the video buttons wait for RewardedWatcher.
    ButtonInfo(false, true);
    GameManager* gm = GameManager::Instance;
    if (gm && gm->GameStateMachine) gm->GameStateMachine->SetIsGameFinished(true);
    float base = PlayerPreferences::instance ? float(PlayerPreferences::instance->coinExperience) : 5.0f;
    // The level has not been advanced yet, so this is the number of the level just won.
    int level = gm && gm->LevelManager ? gm->LevelManager->CurrentLevel() + 1 : 1;
    coin = LevelCoin(base, level);
    // The cap of 400 applies before tripling, so the video claim can reach 1200.
    adsCoin = 3.0f * coin;
    for (auto* t : {&coinText, &AbCoinText, &Ab2CoinText})
        if (*t) (*t)->text = Whole(coin);
    if (adsCoinText) adsCoinText->text = Whole(adsCoin);
    tu::Tasks::Start(*this, LayoutRoutine());
}

void GameOverState::OnDisable() {
    // Instant mode lasts for one showing and has to be asked for again.
    IsInstantShow = false;
}

tu::Task GameOverState::LayoutRoutine() {
    if (!IsInstantShow) co_await tu::WaitForSecondsRealtime(Wait);
    // Put back after use, so a different wait set beforehand holds for one showing only.
    Wait = 1.6f;
    if (progressFillImage) progressFillImage->color = glm::vec4(1.0f);
    if (progressOutlineImage) progressOutlineImage->color = glm::vec4(1.0f);
    // Stops a watcher left from an earlier layout, so two do not handle the same buttons.
    if (mSkipRoutine) tu::Tasks::Stop(mSkipRoutine);
    mSkipRoutine = tu::Tasks::Start(*this, RewardedWatcher());
    SetActive(rewardContent, false);
    SetActive(ABRewardContent, false);
    SetActive(AB2RewardContent, false);
    SetActive(progressContent, false);
    if (GameManager* gm = GameManager::Instance; gm && gm->GameStateMachine) gm->GameStateMachine->ResetAll();
    // CheckGift must run first, because it reads GiftProgressFilling and the next call may turn it
    // on. In the other order it would return early and leave the reward to the bar.
    CheckGift();
    CheckMechanicProgression();
}

tu::Task GameOverState::RewardedWatcher() {
    if (PanelShowing()) {
        SetInteractable(adsCoinButton, false);
        SetInteractable(Ab2RewardButton, false);
    }
    if (!RewardedReady()) SetActive(adsCoinButtonCountDown, true);
    co_await tu::WaitUntil(RewardedReady);
    SetActive(adsCoinButtonCountDown, false);
    // The contents are laid out before the panel opens; a video that is ready by then must still
    // arm the tripled claim once the panel is up, or the claim would stay dead for this level.
    co_await tu::WaitUntil(PanelShowing);
    // Both conditions are tested after the waits, because the video may have lapsed or the player
    // may have claimed in the meantime.
    if (RewardedReady() && !mClaimed) {
        SetInteractable(adsCoinButton, true);
        SetInteractable(Ab2RewardButton, true);
    }
}

bool GameOverState::AnythingToGift() const {
    GameManager* gm = GameManager::Instance;
    // Without a store (a test scene) nothing says the gifts ran out.
    if (!gm || !gm->Store) return true;
    return !GiftController::GetAvailableItems(gm->Store.get()).empty();
}

// Decides when the reward opens. With nothing left to gift it opens at once. In gift mode this
// returns early and Update opens it when the bar is full. In mechanic mode it opens at once, after
// the gift screen if the experience has reached the total.
void GameOverState::CheckGift() {
    if (!AnythingToGift()) {
        OpenRewardContent();
        return;
    }
    auto* prefs = PlayerPreferences::instance;
    float exp = prefs ? float(prefs->GetGiftExp()) : 0.0f;
    if (GiftProgressFilling) return;
    float total = prefs ? float(prefs->totalGiftExperience) : 100.0f;
    if (exp >= total) {
        if (GameManager::Instance) GameManager::Instance->OpenGiftScreen();
    } else {
        oldExp = exp;
    }
    OpenRewardContent();
}

// Fills the bar from the current level's share to the next one's. With mechanics at positions 5
// and 20 and the current level at 9, it runs from 4/15 to 5/15, shown as 26% to 33%.
void GameOverState::CheckMechanicProgression() {
    GameManager* gm = GameManager::Instance;
    int current = gm && gm->LevelManager ? gm->LevelManager->CurrentLevel() : 0;
    float from = CalculateMechanicExp(current, false);
    float to = CalculateMechanicExp(current + 1, true);
    // A mechanic's own level gives 1.0, the end of the stretch before it. As a starting point it
    // counts as 0 of the next stretch.
    if (from == 1.0f) from = 0.0f;
    // The second call may have switched to gift mode and started that bar; going on would
    // overwrite it.
    if (GiftProgressFilling) return;
    SetActive(NewMechanicText, true);
    SetActive(NewMechanicUnlockedText, false);
    SetActive(progressContent, true);
    Bar bar;
    bar.mechanic = true;
    StartBarFill(bar, from, to, IsInstantShow ? 0.0f : 1.0f, int(from * 100.0f), int(to * 100.0f));
}

// Returns how far the level lies between the mechanic before it and the one after, whose sprites
// it sets. Sorting the level in among the positions makes its neighbours the bounds. The search
// finds the first of equal values, so a level at a mechanic's own position takes that mechanic as
// the next one and gives 1.0.
float GameOverState::CalculateMechanicExp(int currentLevel, bool withGift) {
    std::vector<int> list = {0, mKnodeLevel, mLockLevel, mMultiRingLevel, currentLevel};
    std::sort(list.begin(), list.end());
    size_t i = size_t(std::find(list.begin(), list.end(), currentLevel) - list.begin());
    // The last place in the list means the mechanics are all behind. Only the withGift call may
    // switch to gift mode and start its bar; the other call returns 0 and changes nothing.
    if (i == list.size() - 1 || GiftProgressFilling) {
        if (!withGift) return 0.0f;
        GiftProgressFilling = true;
        SetActive(progressContent, true);
        if (progressOutlineImage) progressOutlineImage->sprite = GiftSprites[0];
        if (progressFillImage) progressFillImage->sprite = GiftSprites[1];
        // With every giftable item owned there is no gift bar: the claim shows at once.
        if (!AnythingToGift()) {
            SetActive(progressContent, false);
            OpenRewardContent();
            return 0.0f;
        }
        auto* prefs = PlayerPreferences::instance;
        float total = prefs ? float(prefs->totalGiftExperience) : 100.0f;
        float exp = prefs ? float(prefs->GetGiftExp()) : 0.0f;
        Bar bar;
        bar.gift = true;
        bar.giftFull = exp >= total;
        bar.goal = int(total);
        // With a total of 100, going from 40 to 60 fills from 0.4 to 0.6 and counts from "40 /
        // 100" to "60 / 100".
        StartBarFill(bar, oldExp / total, exp / total, IsInstantShow ? 0.0f : 1.0f, int(oldExp), int(exp));
        return 0.0f;
    }
    int prev = i == 0 ? 0 : list[i - 1];
    int next = list[i + 1];
    // Level 0 ties with the fixed 0 in the list, so its neighbour is 0 as well. Looking one place
    // further finds a mechanic: in 0, 0, 5, 20, 30 the next becomes 5.
    if (next <= 0 && i + 2 < list.size()) next = list[i + 2];
    if (next == mKnodeLevel) {
        if (progressOutlineImage) progressOutlineImage->sprite = KnodeSprites[0];
        if (progressFillImage) progressFillImage->sprite = KnodeSprites[1];
    } else if (next == mLockLevel) {
        if (progressOutlineImage) progressOutlineImage->sprite = LockSprites[0];
        if (progressFillImage) progressFillImage->sprite = LockSprites[1];
    } else if (next == mMultiRingLevel) {
        if (progressOutlineImage) progressOutlineImage->sprite = MultiRingSprites[0];
        if (progressFillImage) progressFillImage->sprite = MultiRingSprites[1];
    }
    // Equal bounds would divide by zero below.
    if (next == prev) return 0.0f;
    return float(currentLevel - prev) / float(next - prev);
}

void GameOverState::StartBarFill(Bar bar, float from, float to, float seconds, int textFrom, int textTo) {
    // Stored before the label is built, because ProgressLabel reads the bar's kind and goal from
    // mBar.
    mBar = bar;
    mBar.active = true;
    mBar.from = from;
    mBar.to = to;
    mBar.seconds = seconds;
    mBar.textFrom = textFrom;
    mBar.textTo = textTo;
    mBar.start = tu::Clock::Main().realtimeSinceStartup();
    if (progressFillImage) progressFillImage->SetFillAmount(from);
    if (progressText) progressText->text = ProgressLabel(textFrom);
    // Without a duration the bar finishes inside this call, so its end actions do not wait for a
    // frame.
    if (seconds <= 0.0f) Update();
}

std::string GameOverState::ProgressLabel(int value) const {
    return mBar.gift ? std::to_string(value) + " / " + std::to_string(mBar.goal)
                     : std::to_string(value) + "%";
}

// The bar fill (1 s, or at once) and its number (2 s) run on real time, unaffected by slow motion.
void GameOverState::Update() {
    if (!mBar.active) return;
    double t = tu::Clock::Main().realtimeSinceStartup() - mBar.start;
    double fillT = mBar.seconds <= 0.0f ? 1.0 : std::min(1.0, t / mBar.seconds);
    if (progressFillImage) progressFillImage->SetFillAmount(float(mBar.from + (mBar.to - mBar.from) * fillT));
    // The number may still be counting when the fill ends, so fillDone keeps the end actions from
    // running again on the following frames.
    if (fillT >= 1.0 && !mBar.fillDone) {
        mBar.fillDone = true;
        if (mBar.mechanic && mBar.textTo >= 100) {
            SetActive(NewMechanicText, false);
            SetActive(NewMechanicUnlockedText, true);
        }
        if (mBar.gift) {
            if (mBar.giftFull && GameManager::Instance) GameManager::Instance->OpenGiftScreen();
            OpenRewardContent();
        }
    }
    double textSeconds = mBar.seconds <= 0.0f ? 0.0 : 2.0;
    // With a one-second fill, the bar has reached its end after 1 s while a number going from 40
    // to 60 reads 50.
    double textT = textSeconds <= 0.0 ? 1.0 : std::min(1.0, t / textSeconds);
    if (progressText)
        progressText->text = ProgressLabel(
            textT >= 1.0 ? mBar.textTo : int(mBar.textFrom + (mBar.textTo - mBar.textFrom) * textT));
    if (fillT >= 1.0 && textT >= 1.0) mBar.active = false;
}

// The layout decides which content opens and when TapToContinue works: never enabled here for
// coinx3, at once for no_claimx3, and after a wait for getx3.
void GameOverState::OpenRewardContent() {
    const std::string& layout = claim3RemoteParameter;
    if (layout == "coinx3") {
        SetActive(rewardContent, true);
        SetInteractable(TapToContinue, false);
    } else if (layout == "no_claimx3") {
        SetActive(ABRewardContent, true);
        SetInteractable(TapToContinue, true);
    } else if (layout == "getx3") {
        SetActive(AB2RewardContent, true);
        StartOpenContinue(0.0f);
    } else {
        // An unknown layout would leave the player no way on: fall back to the plain claim.
        SetActive(rewardContent, true);
        SetInteractable(TapToContinue, false);
    }
}

// The argument is ignored; the wait is the remote interval, or 0 in instant mode. An earlier wait
// is stopped first, so opening the content again restarts it instead of running two.
void GameOverState::StartOpenContinue(float) {
    if (claim3RemoteParameter != "getx3") return;
    if (OpenContinueRoutine) tu::Tasks::Stop(OpenContinueRoutine);
    OpenContinueRoutine =
        tu::Tasks::Start(*this, OpenContinue(IsInstantShow ? 0.0f : getx3_skiptext_interval));
}

tu::Task GameOverState::OpenContinue(float interval) {
    if (interval > 0.0f) co_await tu::WaitForSeconds(interval);
    SetInteractable(TapToContinue, true);
    SetActive(ContinueText, true);
}

void GameOverState::ButtonInfo(bool ads, bool plain) {
    SetInteractable(adsCoinButton, ads);
    SetInteractable(Ab2RewardButton, ads);
    SetInteractable(coinButton, plain);
}

void GameOverState::OnClickAdsCoinButton() {
    // Tested again at the press, because the video can lapse after the button was enabled. No
    // coins are paid here; GiveCoinReward does that.
    if (!RewardedReady()) return;
    ButtonInfo(false, false);
    PangolinConnection::LevelCompletedClaimx3Tapped();
    if (GameManager* gm = GameManager::Instance; gm && gm->AdManager)
        gm->AdManager->ShowRewarded(RewardedAdsType::GET_3X_COIN);
}

void GameOverState::GiveCoinReward() {
    // Makes a later plain claim return early and keeps RewardedWatcher from enabling the video
    // buttons again.
    mClaimed = true;
    ButtonInfo(false, false);
    SetInteractable(TapToContinue, false);
    if (OpenContinueRoutine) tu::Tasks::Stop(OpenContinueRoutine);
    if (coinButton) FlyCoins(coinButton->gameObject());
    PangolinConnection::Claimx3Transaction(adsCoin);
    if (GameManager* gm = GameManager::Instance) tu::Tasks::Start(*this, gm->Next(adsCoin, 1.0f));
}

void GameOverState::OnClickCoinButton() {
    // The plain claim is bound to two buttons; the first press wins.
    if (mClaimed) return;
    mClaimed = true;
    ButtonInfo(false, false);
    if (OpenContinueRoutine) tu::Tasks::Stop(OpenContinueRoutine);
    SetInteractable(TapToContinue, false);
    if (!IsInstantShow) {
        if (claim3RemoteParameter == "coinx3" && coinButton)
            FlyCoins(coinButton->gameObject());
        else if (claim3RemoteParameter == "no_claimx3" && AbCoinText)
            FlyCoins(AbCoinText->gameObject());
        else if (claim3RemoteParameter == "getx3" && Ab2CoinText)
            FlyCoins(Ab2CoinText->gameObject());
    }
    PangolinConnection::LevelCompletedClaimx3Skipped();
    PangolinConnection::LevelCompletedTransaction(coin);
    // Instant mode passes 0, so Next pays and changes the level at once, with no time for the coin
    // flight skipped above.
    if (GameManager* gm = GameManager::Instance)
        tu::Tasks::Start(*this, gm->Next(coin, IsInstantShow ? 0.0f : 1.0f));
}

// Without this, old contents would still be switched on during LayoutRoutine's wait at the next
// showing.
void GameOverState::Disable() {
    SetActive(progressContent, false);
    SetActive(rewardContent, false);
    SetActive(ABRewardContent, false);
    SetActive(AB2RewardContent, false);
}

void GameOverState::FlyCoins(tu::GameObject& from) {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->coinText) return;
    // No callback is passed, because payment follows the timing in Next and not the landing of the
    // coins.
    gm->CoinAnimation(from.transform().position(), gm->coinText->transform().position(), 10, coinParent.get(),
                      nullptr);
}
