#include "puzzle/MoveCountPanel.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void MoveCountPanel::OnEnable() {
    if (MoveCountText) MoveCountText->text = std::string(1, '0');
    GameManager* gm = GameManager::Instance;
    // A challenge being built, or one restarted (its build flag is spent by then, the game's is not).
    bool challenge = gm && (gm->IsChallenge || (gm->LevelManager && gm->LevelManager->IsChallenge));
    if (Label) Label->SetActive(challenge);
    if (MoveUI) {
        glm::vec2 p = MoveUI->anchoredPosition();
        MoveUI->SetAnchoredPosition({p.x, challenge ? -166.0f : -42.27f});
    }
}
