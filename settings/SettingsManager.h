#pragma once
// Opens and closes the settings panel from the settings button. While it is open the board takes no taps.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class SettingsManager : public tu::Component {
    TU_COMPONENT(SettingsManager)
public:
    tu::Ref<tu::GameObject> SettingsPanel;
    tu::Ref<tu::GameObject> content;  // scrolled back to the top on every opening

    void OpenCloseSettingsPanel();
    bool IsOpen() const { return SettingsPanel && SettingsPanel->activeSelf(); }
};
