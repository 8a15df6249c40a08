#pragma once
// The in-level top bar: level label, coins, settings, restart, store, and the move and time chips.
namespace tu {
class Button;
class GameObject;
class RectTransform;
class Scene;
class Text;
}  // namespace tu
class MoveCountPanel;
class TimeCountdownPanel;

struct Hud {
    tu::Text* levelText = nullptr;
    tu::Text* coinText = nullptr;
    tu::Button* restart = nullptr;
    tu::Button* settings = nullptr;
    tu::GameObject* store = nullptr;
    tu::GameObject* storeBadge = nullptr;
    MoveCountPanel* moves = nullptr;
    TimeCountdownPanel* time = nullptr;
    tu::RectTransform* levelWordReverse = nullptr;
    tu::RectTransform* levelNumberReverse = nullptr;
};

Hud BuildHud(tu::Scene& scene, tu::GameObject& canvas);
