#pragma once
// The challenge panel over the tap-to-start screen: a row of three cards paged left and right, the
// menu's challenges button with its badge of affordable challenges, and the close button.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class ChallangesPanel;
class TapToStartState;

ChallangesPanel& BuildChallengesPanel(tu::Scene& scene, tu::GameObject& canvas, TapToStartState& tap,
                                      tu::GameObject* storeButton);
