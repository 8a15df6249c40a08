#include "puzzle/TimeCountdownPanel.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

void TimeCountdownPanel::OnEnable() {
    if (TimeCountdownText) TimeCountdownText->text = "00:00";
    GameManager* gm = GameManager::Instance;
    // A challenge being built, or one restarted (its build flag is spent by then, the game's is not).
    if (Label)
        Label->SetActive(gm && (gm->IsChallenge || (gm->LevelManager && gm->LevelManager->IsChallenge)));
}
