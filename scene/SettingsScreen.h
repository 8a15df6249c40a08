#pragma once
// The settings panel: sound and haptics switches and the language list, on a card over the game.
namespace tu {
class Button;
class GameObject;
class Scene;
}  // namespace tu
class SettingsManager;
class SettingsPanel;

struct SettingsScreen {
    tu::GameObject* root = nullptr;
    SettingsPanel* panel = nullptr;
};

// Builds the panel (hidden) under the canvas, fills in `manager`, and hooks the HUD's settings button
// to open and close it.
SettingsScreen BuildSettings(tu::Scene& scene, tu::GameObject& canvas, SettingsManager& manager,
                             tu::Button& settingsButton);
