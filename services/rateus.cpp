/*
 * Keeps a rating from 0 to 5 in step with the lit stars and acts on it when the button is clicked.
 */
#include "services/rateus.h"

#include <algorithm>

#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "platform/ui/Button.h"
#include "platform/urls/UrlOpener.h"

void rateus::OnEnable() {
    // Must be switched off here, because FillStar only ever switches it on.
    if (button) button->interactable = false;
    FillStar(0);
}

void rateus::FillStar(int val) {
    rate = std::clamp(val, 0, 5);
    // A rating of 3 lights indices 0 to 2.
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i]) stars[i]->SetActive(int(i) < rate);
    if (rate > 0 && button) button->interactable = true;
}

void rateus::ButtonClick() {
    if (rate > 3) {
        if (PlayerPreferences::instance) PlayerPreferences::instance->SetRateUs();
        tu::UrlOpener::Global().Open(kStoreLink);
    }
    if (GameManager::Instance) GameManager::Instance->CloseRateUs();
}
