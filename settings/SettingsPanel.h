#pragma once
// The language part of the settings panel: fills the drop-down with the offered culture codes, applies
// and saves the choice, and tells the screens that keep per-language objects that the language changed.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace tu {
class Dropdown;
}

class SettingsPanel : public tu::Component {
    TU_COMPONENT(SettingsPanel)
public:
    tu::Ref<tu::Dropdown> LanguageDropDown;
    std::vector<std::string> CultureCodes;  // in list order; each option shows its code
    // Raised with the name of the language that was current before the change.
    std::vector<std::function<void(const std::string&)>> OnLocalizationChanged;

    void Initialize();
    void OnValueChangedDropDown(int index);
    void SetSaved();
    void SelectLanguage();
    void SaveLanguage();
};
