/*
 * Connects the language list to the localization and the saved preference. Initialize looks up the
 * saved code and sends it through the same handler as a choice from the list, so both apply the
 * language, tell the listeners and the level manager, save the code and line up the list. The list
 * is moved without notification, which keeps the handler from calling itself.
 */
#include "settings/SettingsPanel.h"

#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/localization/Localization.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Dropdown.h"

void SettingsPanel::Initialize() {
    if (LanguageDropDown) {
        LanguageDropDown->ClearOptions();
        LanguageDropDown->AddOptions(CultureCodes);
    }
    SetSaved();
}

void SettingsPanel::SetSaved() {
    std::string saved = PlayerPreferences::instance
                            ? PlayerPreferences::instance->GetLanguage()
                            : PlayerPreferences::Prefs().GetString(PlayerPreferences::languageString, "en");
    // A code that isn't offered matches nothing, and the current language stays. The search runs
    // from the end, so of two equal codes the later one is picked.
    for (int i = int(CultureCodes.size()) - 1; i >= 0; --i) {
        if (CultureCodes[size_t(i)] != saved) continue;
        if (LanguageDropDown) LanguageDropDown->SetValueWithoutNotify(i);
        OnValueChangedDropDown(i);
        return;
    }
}

void SettingsPanel::OnValueChangedDropDown(int index) {
    if (index < 0 || index >= int(CultureCodes.size())) {
        tu::Log::Warning("SettingsPanel: no language at index ", index);
        return;
    }
    tu::Localization& loc = tu::Localization::Main();
    // Read before the switch, since the listeners are given the old name.
    std::string previous = loc.CurrentLanguage();
    if (!loc.SetCurrentLanguage(CultureCodes[size_t(index)])) return;
    for (auto& listener : OnLocalizationChanged)
        if (listener) listener(previous);
    if (GameManager* gm = GameManager::Instance; gm && gm->LevelManager)
        gm->LevelManager->LocalizationChanged("");
    SaveLanguage();
    SelectLanguage();
}

void SettingsPanel::SaveLanguage() {
    std::string code = tu::Localization::Main().CultureCode();
    if (PlayerPreferences::instance)
        PlayerPreferences::instance->SetLanguage(code);
    else
        PlayerPreferences::Prefs().SetString(PlayerPreferences::languageString, code);
}

void SettingsPanel::SelectLanguage() {
    std::string code = tu::Localization::Main().CultureCode();
    for (int i = int(CultureCodes.size()) - 1; i >= 0; --i) {
        if (CultureCodes[size_t(i)] != code) continue;
        if (LanguageDropDown) LanguageDropDown->SetValueWithoutNotify(i);
        return;
    }
}
