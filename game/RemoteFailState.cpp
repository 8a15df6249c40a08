/*
 * Handles the retry tap after a failed level: an interstitial may be asked for first, then the
 * level restarts, with the current game mode's level index preferred over the level manager's.
 */
#include "game/RemoteFailState.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/StartState.h"
#include "puzzle/GameModeManager.h"
#include "services/AdManager.h"
#include "services/PangolinConnection.h"

void RemoteFailState::Retry() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return;
    if (gm->AdManager && gm->AdManager->ShowInterstitialFail) gm->AdManager->ShowInterstitial(true);
    // In tap-to-start mode the start state skips building unless CreateLevel is set, so the flag
    // has to go with taking the old level down.
    if (gm->IsTapToStartOpen) {
        if (gm->StartState) gm->StartState->CreateLevel = true;
        gm->LevelManager->GameOver(true);
    }
    PangolinConnection::LevelFailedRetryTapped();
    int id = gm->GameModeManager && gm->GameModeManager->CurrentGameModeInfo
                 ? gm->GameModeManager->CurrentGameModeInfo->LevelID_Index
                 : gm->LevelManager->GetCurrentLevelID_Index(false);
    gm->Restart(id, false);
}
