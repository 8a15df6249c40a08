/*
 * Picks the theme once on creation and, for christmast alone, swaps environments, switches on
 * extra objects and moves interface rectangles. Under the normal theme the scene stays as
 * authored.
 */
#include "game/ThemeManager.h"

#include "game/EnvironmentManager.h"
#include "platform/ui/RectTransform.h"
#include "services/PangolinConnection.h"

Theme ThemeManager::ParseTheme(const std::string& name) {
    return name == "christmast" ? Theme::christmast : Theme::normal;
}

void ThemeManager::OnCreate() {
    CurrentTheme = ParseTheme(PangolinConnection::GetTheme());
    if (CurrentTheme != Theme::christmast) return;
    if (EnvironmentManager) {
        auto& envs = EnvironmentManager->EnvorimentInfo;
        // Stops at the shorter list and replaces each first entry only: with five environments and
        // three replacements, the last two keep their own.
        for (size_t i = 0; i < envs.size() && i < ChristmastEnvironments.size(); ++i)
            if (!envs[i].Envoriments.empty()) envs[i].Envoriments[0].Object = ChristmastEnvironments[i];
    }
    for (auto& o : ChristmastActivateObjects)
        if (o) o->SetActive(true);
    for (auto& r : ChristmastReSets)
        if (r.Object) r.Object->SetAnchoredPosition(r.AnchoredPosition);
}
