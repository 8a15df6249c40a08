#pragma once
// The tap-to-start menu: the title over the waiting level, the prompt and the bobbing hand.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class TapToStartState;

// The screen is built under `parent` (the canvas), beside the state, and shown by the state.
void BuildTapToStart(tu::Scene& scene, tu::GameObject& parent, TapToStartState& tap);
