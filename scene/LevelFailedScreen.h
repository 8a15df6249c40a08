#pragma once
// The level-failed card with its retry button.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class RemoteFailState;

void BuildLevelFailed(tu::Scene& scene, tu::GameObject& state, RemoteFailState& failed);
