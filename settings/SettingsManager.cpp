/*
 * Toggles the settings panel and switches the board's input the opposite way, closing an active
 * store before the panel opens.
 */
#include "settings/SettingsManager.h"

#include "economy/Store.h"
#include "game/GameManager.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/InputManager.h"

void SettingsManager::OpenCloseSettingsPanel() {
    if (!SettingsPanel) return;
    GameManager* gm = GameManager::Instance;
    InputManager* input = gm ? gm->InputManager.get() : nullptr;
    if (SettingsPanel->activeSelf()) {
        if (input) input->InputEnabled = true;
        SettingsPanel->SetActive(false);
        return;
    }
    if (gm && gm->Store && gm->Store->gameObject().activeSelf()) gm->OpenCloseStore();
    if (input) input->InputEnabled = false;
    // The content is rewound while the panel is still hidden; a UI rectangle keeps its horizontal
    // position, and other content has its local y zeroed.
    if (content) {
        if (auto* rect = content->GetComponent<tu::RectTransform>())
            rect->SetAnchoredPosition({rect->anchoredPosition().x, 0.0f});
        else
            content->transform().localPosition.y = 0.0f;
    }
    SettingsPanel->SetActive(true);
}
