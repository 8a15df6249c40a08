#pragma once
// The level-complete panel: headline, progress toward the next mechanic or gift, and the coin claim in each
// of its layouts.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class GameOverState;

tu::GameObject& BuildLevelComplete(tu::Scene& scene, tu::GameObject& canvas, GameOverState& end);
