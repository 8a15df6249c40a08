/*
 * Carries a challenge from purchase through play to reward, reading its progress from the
 * preference store on every query instead of caching it in the item. Open buys and starts the
 * level, PlayAgain only starts it, and Retry goes no further than showing a rewarded ad. Starting
 * goes through SetChallange, which sets the challenge flags and restarts the game on the item's
 * level. SetData has to run before the rest, because the storage keys are built from the unlock
 * level.
 */
#include "challenges/ChallangeItem.h"

#include <cstdio>

#include "challenges/ChallangesPanel.h"
#include "challenges/ChallengeStates.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/StartState.h"
#include "game/TapToStartState.h"
#include "platform/prefs/PreferenceStore.h"
#include "puzzle/GameModes.h"
#include "puzzle/InputManager.h"
#include "services/AdManager.h"
#include "services/PangolinConnection.h"

namespace {
GameManager* GM() {
    return GameManager::Instance;
}

// Without a PlayerPreferences instance the balance counts as 0, so Open then lets through only a
// challenge with no cost.
float Balance() {
    return PlayerPreferences::instance ? PlayerPreferences::instance->GetCoin() : 0.0f;
}

const LoadedLevel* LevelOf(int levelID_index) {
    GameManager* gm = GM();
    return gm && gm->LevelManager ? gm->LevelManager->GetLoadedLevel(levelID_index) : nullptr;
}
}  // namespace

std::string FormatChallengeTime(int seconds) {
    if (seconds < 0) seconds = 0;
    char buf[32];
    // Two digits is a minimum width, not a limit: 6000 seconds gives "100:00".
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

void ChallangeItem::SetData(std::string icon, int levelID_index, int unlockLevel, int cost) {
    Icon = std::move(icon);
    LevelID_index = levelID_index;
    UnlockLevel = unlockLevel;
    Cost = cost;
    RewardValue = 2 * cost;
}

// An unlock level of 10 gives "ChallengeUnlock10". Two items with the same unlock level would
// share their progress, and changing an item's level leaves its saved progress behind under the
// old keys.
std::string ChallangeItem::Key(const char* prefix) const {
    return std::string(prefix) + std::to_string(UnlockLevel);
}

bool ChallangeItem::IsUnlocked() const {
    return PlayerPreferences::Prefs().GetInt(Key(CHALLENGE_UNLOCK), 0) != 0;
}

bool ChallangeItem::IsPassed() const {
    return PlayerPreferences::Prefs().GetInt(Key(CHALLENGE_PASSED), 0) != 0;
}

bool ChallangeItem::IsRewardTaken() const {
    return PlayerPreferences::Prefs().GetInt(Key(CHALLENGE_REWARD_TAKEN), 0) != 0;
}

int32_t ChallangeItem::BestValue() const {
    return PlayerPreferences::Prefs().GetInt(Key(CHALLENGE_BEST_VALUE), NoBestValue);
}

// A missing manager counts as locked. For an unlock level of 10, a current level of 9 is locked
// and 10 is not.
bool ChallangeItem::IsLevelLocked() const {
    GameManager* gm = GM();
    return !gm || !gm->LevelManager || gm->LevelManager->CurrentLevel() < UnlockLevel;
}

int32_t ChallangeItem::Mode() const {
    const LoadedLevel* level = LevelOf(LevelID_index);
    return level ? level->GameModeInfo.Mode : 0;
}

int32_t ChallangeItem::MaxValue() const {
    const LoadedLevel* level = LevelOf(LevelID_index);
    return level ? level->GameModeInfo.MaxValue : 0;
}

bool ChallangeItem::IsTimeChallenge() const {
    return Mode() == int32_t(GameModes::TIME);
}

// Does not check the balance; Open does that first. The stored flag is what makes a second call
// return before any coins are taken or events sent.
bool ChallangeItem::SetUnlock(const std::string& from) {
    if (IsUnlocked()) return false;
    PlayerPreferences::Prefs().SetInt(Key(CHALLENGE_UNLOCK), 1);
    if (PlayerPreferences::instance) PlayerPreferences::instance->SetCoin(float(-Cost), true);
    PangolinConnection::ChallengeOpenTransaction(Cost);
    if (GameManager* gm = GM(); gm && gm->TapToStartState) gm->TapToStartState->FillChallengeIndicator();
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo(this);
    PangolinConnection::ChallengeOpened(info.challengeID, info.levelID, info.mode, from);
    return true;
}

// CurrentItem is set even when there is no GameManager to start the level. The flags on the level
// manager and the states are raised before Restart, while the GameManager's own flag follows it.
void ChallangeItem::SetChallange(bool setupTapToStart) {
    InputManager::ResetQueue();
    if (ChallengeReachedState::Instance) ChallengeReachedState::Instance->CurrentItem = this;
    GameManager* gm = GM();
    if (!gm) return;
    if (gm->LevelManager) gm->LevelManager->IsChallenge = true;
    if (gm->StartState) gm->StartState->CreateLevel = true;
    if (setupTapToStart && gm->TapToStartState) gm->TapToStartState->IsChallenge = true;
    gm->Restart(LevelID_index, false);
    gm->IsChallenge = true;
    if (gm->AdManager) gm->AdManager->HideSkipButton();
    gm->HideUnlockButton();
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo(this);
    PangolinConnection::ChallengeLevelStarted(info.challengeID, info.levelID, info.mode);
}

void ChallangeItem::SetPassed(int value) {
    PlayerPreferences::Prefs().SetInt(Key(CHALLENGE_PASSED), 1);
    // Lower is better: a best of 12 survives a 15 and gives way to a 10. NoBestValue is the
    // largest int32, so a first result below it is stored.
    if (value < BestValue()) PlayerPreferences::Prefs().SetInt(Key(CHALLENGE_BEST_VALUE), value);
}

int ChallangeItem::GetReward() const {
    return IsRewardTaken() ? 0 : RewardValue;
}

// Only marks the reward as taken and adds no coins. Read GetReward before this call, since
// afterwards it returns 0.
void ChallangeItem::GiveReward() {
    if (!IsRewardTaken()) PlayerPreferences::Prefs().SetInt(Key(CHALLENGE_REWARD_TAKEN), 1);
}

bool ChallangeItem::Open() {
    if (Balance() < float(Cost)) return false;
    SetUnlock("challenge_menu");
    SetChallange(true);
    return true;
}

// True means the ad was requested, not that the level restarted. CurrentItem is set before the ad
// is shown, so it already names this challenge by then.
bool ChallangeItem::Retry() {
    GameManager* gm = GM();
    if (!gm || !gm->AdManager || !gm->AdManager->IsRewardedReady) return false;
    if (ChallengeReachedState::Instance) ChallengeReachedState::Instance->CurrentItem = this;
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo(this);
    PangolinConnection::ChallengeRetryClicked(info.challengeID, info.levelID, info.mode, "challenge_menu");
    gm->AdManager->ShowRewarded(RewardedAdsType::CHALLENGE_RETRY);
    return true;
}

void ChallangeItem::PlayAgain() {
    SetChallange(true);
    ChallengeInfo info = ChallengeReachedState::GetChallengeInfo(this);
    PangolinConnection::ChallengeRePlay(info.challengeID, info.levelID, info.mode);
}

std::string ChallangeItem::BestValueText() const {
    const int32_t best = BestValue();
    return IsTimeChallenge() ? FormatChallengeTime(best) : std::to_string(best);
}

// The level lock is tested first, so even a bought challenge looks Locked while the current level
// is below its unlock level.
ChallangeItem::Look ChallangeItem::CurrentLook() const {
    if (IsLevelLocked()) return Look::Locked;
    if (!IsUnlocked()) return Look::Open;
    return IsPassed() ? Look::Pass : Look::Fail;
}
