#include "game/ClaimCoin.h"

#include <string>

#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/localization/Localization.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

void ClaimCoin::OnEnable() {
    GameManager* gm = GameManager::Instance;
    level = gm && gm->LevelManager ? gm->LevelManager->CurrentLevel() + 1 : 1;
    if (levelText) {
        std::string word = tu::Localization::Main().Translate("level");
        if (word == "level") word = "LEVEL";  // no phrase tables loaded
        levelText->text = word + " " + std::to_string(level);
    }
    coin = gm ? gm->GetClaimCoin() : 0;
    if (coinText) coinText->text = std::to_string(coin);
}

void ClaimCoin::ClaimCoinButton() {
    PlayerPreferences* prefs = PlayerPreferences::instance;
    // The claim is closed before the coins go in, and a second press (or a panel left open by an
    // earlier claim) pays nothing.
    if (prefs && prefs->IsClaimCoinReady()) {
        prefs->SetClaimCoin();
        prefs->SetCoin(float(coin), false);
    } else {
        tu::Log::Warning("ClaimCoin: the coin claim was already taken; nothing is paid");
    }
    gameObject().SetActive(false);
}
