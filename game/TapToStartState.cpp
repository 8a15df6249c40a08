#include "game/TapToStartState.h"

#include "challenges/ChallangesPanel.h"
#include "economy/DailyRewardManager.h"
#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/LevelProgression.h"
#include "game/StartState.h"
#include "platform/anim/Animator.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tasks/DelayUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "puzzle/InputManager.h"
#include "puzzle/MapState.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/TutorialManager.h"
#include "services/CrossAdsManager.h"
#include "services/IDFAController.h"
#include "services/PangolinConnection.h"

namespace {
// 0 means that no level was passed yet, and it is also what a store without the key returns.
int SavedLastLevel() {
    return PlayerPreferences::Prefs().GetInt(PreferenceKeys::LastLevel, 0);
}
}  // namespace

// The calendar's button is built with the calendar; it belongs in the menu's row, third in it.
void TapToStartState::OnCreate() {
    GameManager* gm = GameManager::Instance;
    if (!ButtonRow || !gm || !gm->DailyRewardManager || !gm->DailyRewardManager->MenuButton) return;
    tu::GameObject& button = *gm->DailyRewardManager->MenuButton;
    button.SetParent(ButtonRow.get(), false);
    button.SetSiblingIndex(2);
}

void TapToStartState::OnEnable() {
    if (Animator) Animator->gameObject().SetActive(true);  // plays its way in
    if (TapToStartPrompt) TapToStartPrompt->SetActive(true);
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return;
    CheckIDFA();
    InputManager::ResetQueue();
    if (gm->InputManager) gm->InputManager->InputEnabled = false;
    gm->LevelManager->IsLocksRemoved = false;
    if (gm->RestartButton) gm->RestartButton->interactable = false;
    if (gm->settingButton) gm->settingButton->interactable = false;
    gm->LevelManager->GameOver(true);
    CreatedLevelID_Index = gm->LevelManager->GetCurrentLevelID_Index(false);
    gm->LevelManager->CreateCurrentLevel(CreatedLevelID_Index);
    ResetAll();
    FillChallengeIndicator();
    gm->CloseStoreButton();
    gm->HideUnlockButton();
    gm->CloseChestSlider();  // the bar belongs to play; the menu shows the level block instead
    if (LevelProgression) LevelProgression->SetProgression();
    if (SavedLastLevel() != 0) {
        if (gm->CameraManager) gm->CameraManager->SetCameraState(CameraStates::TapToStart, false);
    } else {
        StartGame();
    }
}

void TapToStartState::OnDisable() {
    // Left without a tap (the first level starts at once): the screen goes with the state.
    if (Animator && !Animator->IsInState("Main_OUT")) Animator->gameObject().SetActive(false);
    // A challenge started from the panel leaves the menu with it: the panel must not cover the level.
    if (ChallangesPanel) ChallangesPanel->SetActive(false);
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (gm->InputManager) gm->InputManager->InputEnabled = true;
    if (gm->Solver)
        if (auto* solver = gm->Solver->GetComponent<RopeSolver>()) solver->SetEnabled(true);
    gm->StartLevel();
    gm->ShowUnlockButton();
    if (IsChallenge)
        IsChallenge = false;
    else if (gm->TutorialManager && gm->LevelManager)
        gm->TutorialManager->CheckTutorialLevelStart(gm->LevelManager->CurrentLevel());
    if (gm->CameraManager) gm->CameraManager->SetCameraState(CameraStates::Gameplay, SavedLastLevel() == 0);
}

void TapToStartState::CheckIDFA() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->IDFAContent || !gm->LevelManager) return;
    IDFAController& idfa = *gm->IDFAContent;
    idfa.UpdateValue();
    if (idfa.ShouldShowAtLevel(gm->LevelManager->CurrentLevel() + 1)) gm->OpenIDFA(IDFA_ShowType::Level);
}

void TapToStartState::TapToStart() {
    if (TapToStartPrompt) TapToStartPrompt->SetActive(false);
    // If the clip cannot be played, the screen is put away by OnDisable instead, which tests for
    // this same animator state.
    if (Animator && Animator->Play("Main_OUT")) {
        // The screen leaves on real time and is put away once its clip has played.
        tu::Animator& animator = *Animator;
        double length = 0;
        for (const auto& s : animator.states)
            if (s.name == "Main_OUT") length = s.Length();
        // The delay is tied to the animator and not to this state, which StartGame is about to
        // leave. The captured Ref is tested because the screen may be gone when the delay ends.
        tu::DelayUtility::DelayedAction(
            animator,
            [screen = tu::Ref<tu::GameObject>(&animator.gameObject())] {
                if (screen) screen->SetActive(false);
            },
            length, true);
    }
    if (GameManager* gm = GameManager::Instance; gm && gm->InputManager) gm->InputManager->TryToAdd(true);
    StartGame();
}

void TapToStartState::StartGame() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return;
    gm->IsChallenge = false;
    // A level still being laid out by its animation script would be left half-built: the restart
    // stops every move under way, so the script's waits never end. Build it again in the start state.
    if (!gm->LevelManager->LevelCreated() && gm->StartState) gm->StartState->CreateLevel = true;
    gm->Restart(gm->LevelManager->GetCurrentLevelID_Index(false), false);
    if (gm->IsShowChest) gm->OpenChestSlider();
}

void TapToStartState::ResetAll() {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->LevelManager) gm->LevelManager->WriteLevelToText(SavedLastLevel());
    if (ChallangesPanel) ChallangesPanel->SetActive(false);
}

void TapToStartState::FillChallengeIndicator() {
    GameManager* gm = GameManager::Instance;
    // Outside tap-to-start mode the badge keeps whatever state it had.
    if (!gm || !gm->IsTapToStartOpen || !ChallengeIndicatorText) return;
    const int last = SavedLastLevel();
    // Without a preferences object the balance counts as 0, so only challenges that cost nothing
    // can be counted.
    const float balance = PlayerPreferences::instance ? PlayerPreferences::instance->GetCoin() : 0.0f;
    int count = 0;
    // With last level 12 and 500 coins, a challenge opening at level 10 for 400 counts, while one
    // for 600 or one opening at 13 does not. Each is held against the full balance, so two at 400
    // give a badge of 2 although only one can be paid for.
    if (gm->ChallengesPanel)
        for (const auto& item : gm->ChallengesPanel->ChallengeItems)
            if (item->UnlockLevel <= last && !item->IsUnlocked() && float(item->Cost) <= balance) ++count;
    // The parent is switched so that everything under it shows or hides along with the number. A
    // text without a parent is switched itself.
    tu::GameObject* badge = ChallengeIndicatorText->gameObject().parent();
    if (!badge) badge = &ChallengeIndicatorText->gameObject();
    badge->SetActive(count > 0);
    if (count > 0) ChallengeIndicatorText->text = std::to_string(count);
}

void TapToStartState::OpenCloseChallangesPanel() {
    if (!ChallangesPanel) return;
    const bool opening = !ChallangesPanel->activeSelf();
    if (opening) PangolinConnection::ChallengeMenuButtonTapped();
    // The promotion's video sits where the panel opens: it goes while the panel is up.
    if (GameManager* gm = GameManager::Instance; gm && gm->CrossAdsManager) {
        if (opening)
            gm->CrossAdsManager->Hide();
        else if (gm->CrossAdsManager->IsActive())
            gm->CrossAdsManager->Show();
    }
    ChallangesPanel->SetActive(opening);
}

void TapToStartState::SetActiveLevelProgression(bool active) {
    if (LevelProgression) LevelProgression->gameObject().SetActive(active && !::MapState::IsMapRemotelyOpen);
}
