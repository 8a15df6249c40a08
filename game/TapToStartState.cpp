#include "game/TapToStartState.h"

#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/StartState.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "puzzle/InputManager.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/TutorialManager.h"

namespace {
int SavedLastLevel() {
    return PlayerPreferences::Prefs().GetInt(PreferenceKeys::LastLevel, 0);
}
}  // namespace

void TapToStartState::OnEnable() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return;
    InputManager::ResetQueue();
    if (gm->InputManager) gm->InputManager->InputEnabled = false;
    gm->LevelManager->IsLocksRemoved = false;
    if (gm->RestartButton) gm->RestartButton->interactable = false;
    if (gm->settingButton) gm->settingButton->interactable = false;
    gm->LevelManager->GameOver(true);
    CreatedLevelID_Index = gm->LevelManager->GetCurrentLevelID_Index(false);
    gm->LevelManager->CreateCurrentLevel(CreatedLevelID_Index);
    ResetAll();
    gm->CloseStoreButton();
    gm->HideUnlockButton();
    if (SavedLastLevel() != 0) {
        if (gm->CameraManager) gm->CameraManager->SetCameraState(CameraStates::TapToStart, false);
    } else {
        StartGame();
    }
}

void TapToStartState::OnDisable() {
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

void TapToStartState::TapToStart() {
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
}

void TapToStartState::ResetAll() {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->LevelManager) gm->LevelManager->WriteLevelToText(SavedLastLevel());
    if (ChallangesPanel) ChallangesPanel->SetActive(false);
}
