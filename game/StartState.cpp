/*
 * Opens a round: resets two counters, builds the level if needed, then polls every frame until the
 * level manager reports it built and only then switches to the select state. The poll matters for
 * animated levels, which are not finished when the build call returns.
 */
#include "game/StartState.h"

#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "puzzle/GameModeManager.h"
#include "services/PangolinConnection.h"

void StartState::OnEnable() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return;
    gm->Handle_Move = 0;
    gm->Rope_Tangled = 0;
    // In tap-to-start mode the menu has normally built the level, so only CreateLevel forces a
    // build; without that mode every entry builds it. A forced rebuild does not report
    // LevelStarted.
    if (CreateLevel && gm->IsTapToStartOpen) {
        int id = gm->GameModeManager && gm->GameModeManager->CurrentGameModeInfo
                     ? gm->GameModeManager->CurrentGameModeInfo->LevelID_Index
                     : gm->LevelManager->GetCurrentLevelID_Index(false);
        gm->LevelManager->CreateCurrentLevel(id);
    } else {
        if (!gm->IsTapToStartOpen)
            gm->LevelManager->CreateCurrentLevel(gm->LevelManager->GetCurrentLevelID_Index(false));
        PangolinConnection::LevelStarted();
    }
    // The request covers one entry. Left set, it would make the next start from the menu build its
    // level a second time.
    CreateLevel = false;
}

void StartState::Update() {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->LevelManager && gm->LevelManager->LevelCreated() && gm->GameStateMachine &&
        gm->GameStateMachine->SelectState)
        ChangeState(*gm->GameStateMachine->SelectState);
}
