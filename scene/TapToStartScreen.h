#pragma once
// The tap-to-start menu: the title over the waiting level, the prompt and the bobbing hand.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class TapToStartState;

void BuildTapToStart(tu::Scene& scene, tu::GameObject& state, TapToStartState& tap);
