/*
 * Runs the offer, win and fail screens around one shared pointer,
 * ChallengeReachedState::Instance->CurrentItem. The offer screen sets it from the current level,
 * and the other two read it through Current(). Accepting buys the challenge and starts it;
 * claiming pays the reward and returns to the menu; a failed challenge is restarted directly if it
 * was won before, or through the ad manager's hook once a video has finished. The screens report
 * their steps to PangolinConnection with the ids and mode from GetChallengeInfo.
 */
#include "challenges/ChallengeStates.h"

#include "challenges/ChallangeItem.h"
#include "challenges/ChallangesPanel.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "platform/localization/Localization.h"
#include "platform/tasks/DelayUtility.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "puzzle/GameModes.h"
#include "services/AdManager.h"
#include "services/PangolinConnection.h"

namespace {
GameManager* GM() {
    return GameManager::Instance;
}

ChallangesPanel* Panel() {
    GameManager* gm = GM();
    return gm && gm->ChallengesPanel ? gm->ChallengesPanel.get() : nullptr;
}

// Counts as 0 while no preferences exist, so a challenge with a positive cost cannot be accepted
// then.
float Balance() {
    return PlayerPreferences::instance ? PlayerPreferences::instance->GetCoin() : 0.0f;
}

// True implies that both the GameManager and its AdManager exist; ChallengeFailedState::Retry
// depends on that.
bool VideoReady() {
    GameManager* gm = GM();
    return gm && gm->AdManager && gm->AdManager->IsRewardedReady;
}

void SetText(const tu::Ref<tu::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

void SetInteractable(const tu::Ref<tu::Button>& b, bool v) {
    if (b) b->interactable = v;
}

void SetActive(const tu::Ref<tu::GameObject>& o, bool v) {
    if (o) o->SetActive(v);
}

// A phrase in the player's language; its English when no table holds it.
std::string Tr(const char* key, const char* english) {
    const tu::Localization& l = tu::Localization::Main();
    return l.HasPhrase(key) ? l.Translate(key) : english;
}

// Null before a state has registered and while no challenge is chosen, so callers have to check
// it.
ChallangeItem* Current() {
    return ChallengeReachedState::Instance ? ChallengeReachedState::Instance->CurrentItem : nullptr;
}

// The end screens lock the level screen's restart and settings buttons and put the limit panels away.
void LockLevelScreen() {
    GameManager* gm = GM();
    if (!gm) return;
    if (gm->RestartButton) gm->RestartButton->interactable = false;
    if (gm->settingButton) gm->settingButton->interactable = false;
    if (gm->GameStateMachine) gm->GameStateMachine->ResetAll();
}

void ToMenu() {
    GameManager* gm = GM();
    if (gm && gm->GameStateMachine) gm->GameStateMachine->TurnTapToStartState();
}
}  // namespace

// A null item means the current challenge; if there is none either, the ids stay 0 and the mode
// empty.
ChallengeInfo ChallengeReachedState::GetChallengeInfo(const ChallangeItem* item) {
    if (!item) item = Current();
    ChallengeInfo info;
    if (!item) return info;
    ChallangesPanel* panel = item->Panel ? item->Panel : Panel();
    // IndexOf gives -1 for a card that is not on the panel, which the + 1 turns into challengeID
    // 0.
    info.challengeID = (panel ? panel->IndexOf(item) : -1) + 1;
    info.levelID = item->LevelID_index + 1;
    info.mode = item->IsTimeChallenge() ? "time" : "move";
    return info;
}

void ChallengeReachedState::OnCreate() {
    Register();
}

// May run more than once: a repeat sets the same pointer and replaces the hook with an equal one.
void ChallengeReachedState::Register() {
    Instance = this;
    GameManager* gm = GM();
    if (gm && gm->AdManager)
        gm->AdManager->ChallengeRetryRewardHook = [](bool finished) {
            // The hook captures nothing and looks Instance up when the video ends, so it cannot
            // reach a state that has since been destroyed. An unfinished video starts nothing.
            if (finished && Instance) Instance->ChallengeRewardedVideoCompleted();
        };
}

ChallengeReachedState::~ChallengeReachedState() {
    // The check keeps a state being destroyed from clearing the pointer of another that registered
    // after it.
    if (Instance == this) Instance = nullptr;
}

void ChallengeReachedState::ChallengeRewardedVideoCompleted() {
    if (CurrentItem) CurrentItem->SetChallange(false);
}

void ChallengeReachedState::OnEnable() {
    ChallangesPanel* panel = Panel();
    // The card is looked up again on each entry. Without a match the texts keep their old values,
    // accepting does nothing, and rejecting just returns to the menu.
    CurrentItem = panel ? panel->GetChallengeWithLevel() : nullptr;
    if (!CurrentItem) return;
    SetText(RewardText, std::to_string(CurrentItem->RewardValue));
    SetText(CostText, std::to_string(CurrentItem->Cost));
    SetInteractable(AcceptButton, Balance() >= float(CurrentItem->Cost));
    const bool time = CurrentItem->IsTimeChallenge();
    SetText(DescriptionText,
            (time ? Tr("time", "TIME") : Tr("move", "MOVE")) + " " + Tr("challenge", "CHALLENGE"));
    SetText(ValueText, std::to_string(CurrentItem->MaxValue()) + " " +
                           (time ? Tr("seconds", "SECONDS") : Tr("moves", "MOVES")));
    ChallengeInfo info = GetChallengeInfo(CurrentItem);
    PangolinConnection::ChallengeReached(info.challengeID, info.levelID, info.mode);
}

void ChallengeReachedState::AcceptChallenge() {
    if (!CurrentItem || Balance() < float(CurrentItem->Cost)) return;
    // The result is not needed: a challenge bought earlier costs nothing here and is started all
    // the same.
    CurrentItem->SetUnlock("level_end");
    CurrentItem->SetChallange(false);
}

void ChallengeReachedState::RejectTheChallenge() {
    // Taken before ToMenu, so the report below describes the challenge that was offered even if
    // the state change alters CurrentItem.
    ChallangeItem* item = CurrentItem;
    ToMenu();
    if (!item) return;
    ChallengeInfo info = GetChallengeInfo(item);
    PangolinConnection::ChallengeMaybeLater(info.challengeID, info.levelID, info.mode,
                                            Balance() >= float(item->Cost));
}

void ChallengeWinState::OnEnable() {
    LockLevelScreen();
    // Claim disables the button, so it has to be enabled again for the next win.
    SetInteractable(ClaimButton, true);
    ChallangeItem* item = Current();
    // Kept for Claim, so the amount paid is the amount shown. It is 0 when the reward was already
    // taken, for instance on a replayed win.
    mRewardValue = item ? item->GetReward() : 0;
    SetText(RewardText, std::to_string(mRewardValue));
    int passed = 0, total = 0;
    if (ChallangesPanel* panel = Panel()) {
        total = int(panel->ChallengeItems.size());
        for (const auto& c : panel->ChallengeItems) passed += c->IsPassed() ? 1 : 0;
    }
    SetText(CompletedText, std::to_string(passed));
    SetText(TotalText, std::to_string(total));
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo(item);
    PangolinConnection::ChallengeLevelCompleted(info.challengeID, info.levelID, info.mode);
}

namespace {
// Pays after the coins have had a second to fly, then waits a little before leaving. With coin 0
// both waits and the payment are skipped and the menu follows at once.
tu::Task NextAfterClaim(int coin) {
    if (coin != 0) co_await tu::WaitForSecondsRealtime(1.0);
    if (coin != 0 && PlayerPreferences::instance) PlayerPreferences::instance->SetCoin(float(coin), true);
    // Follows the payment with no wait in between, so the balance and the reward-taken mark change
    // together. From then on GetReward returns 0.
    if (ChallangeItem* item = Current()) item->GiveReward();
    if (coin != 0) co_await tu::WaitForSecondsRealtime(0.6);
    ToMenu();
}
}  // namespace

void ChallengeWinState::Claim() {
    // A second press during the waits of NextAfterClaim stops here; otherwise the reward would be
    // paid twice.
    if (ClaimButton && !ClaimButton->interactable) return;
    SetInteractable(ClaimButton, false);
    const int coin = mRewardValue;
    GameManager* gm = GM();
    if (coin != 0) {
        PangolinConnection::ChallengeCompletedTransaction(coin);
        if (gm && RewardText && gm->coinImage)
            gm->CoinAnimation(RewardText->gameObject().transform().position(),
                              gm->coinImage->transform().position(), 10, &gameObject(), nullptr);
    }
    if (gm)
        tu::Tasks::Start(*gm, NextAfterClaim(coin));
    else
        ToMenu();
}

void ChallengeFailedState::OnEnable() {
    LockLevelScreen();
    ChallangeItem* item = Current();
    // Shows the card's full reward, whether or not it has been taken, unlike the win screen.
    SetText(RewardText, item ? std::to_string(item->RewardValue) : std::string("0"));
    const bool ready = VideoReady();
    SetInteractable(FailedButton, ready);
    SetActive(FailedButtonCountdown, !ready);
    // Exactly one of the two retry buttons is meant to show; without an item it is the video one.
    const bool wonBefore = item && item->IsPassed();
    SetActive(RetryButtonWithoutVideo, wonBefore);
    SetActive(RetryButton, !wonBefore);
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo(item);
    PangolinConnection::ChallengeLevelFailed(info.challengeID, info.levelID, info.mode);
}

// Until a video is ready the retry button waits behind its countdown, and again after a video that
// was closed early, until the next one has loaded: a live-looking button that does nothing is worse.
void ChallengeFailedState::Update() {
    const bool ready = VideoReady();
    // Acts only when readiness differs from what the button shows, and changes the countdown along
    // with it.
    if (FailedButton && FailedButton->interactable != ready) {
        SetActive(FailedButtonCountdown, !ready);
        FailedButton->interactable = ready;
    }
}

// Does not restart the level itself. The hook set in Register does that when the video has been
// watched to its end.
void ChallengeFailedState::Retry() {
    if (!VideoReady()) return;
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo();
    PangolinConnection::ChallengeRetryClicked(info.challengeID, info.levelID, info.mode, "challenge_end");
    // Needs no null checks, since VideoReady() has just confirmed both pointers.
    GM()->AdManager->ShowRewarded(RewardedAdsType::CHALLENGE_RETRY);
}

void ChallengeFailedState::RetryWithoutVideo() {
    ChallangeItem* item = Current();
    // Checks the earlier win again rather than trusting the button's visibility, since this path
    // asks for neither a video nor coins.
    if (!item || !item->IsPassed()) return;
    item->SetChallange(false);
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo(item);
    PangolinConnection::ChallengeFreeRetry(info.challengeID, info.levelID, info.mode);
}

void ChallengeFailedState::Continue() {
    // Gathered before ToMenu, while CurrentItem is still the challenge that was lost.
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo();
    ToMenu();
    PangolinConnection::GiveUpChallengeTapped(info.challengeID, info.levelID, info.mode);
}
