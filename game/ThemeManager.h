#pragma once
// Applies the seasonal theme named by remote configuration before any environment is built.
#include <vector>

#include "game/RectTransformReSet.h"
#include "game/Theme.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class EnvironmentManager;

class ThemeManager : public tu::Component {
    TU_COMPONENT(ThemeManager)
public:
    tu::Ref<::EnvironmentManager> EnvironmentManager;
    std::vector<tu::Ref<tu::GameObject>> ChristmastEnvironments;
    std::vector<tu::Ref<tu::GameObject>> ChristmastActivateObjects;
    std::vector<RectTransformReSet> ChristmastReSets;
    static inline Theme CurrentTheme = Theme::normal;

    // Theme by member name; anything else is the normal theme.
    static Theme ParseTheme(const std::string& name);

protected:
    void OnCreate() override;
};
