#pragma once
// The in-level assists on the play screen: skip the level and remove the chains, each for a
// rewarded video; and the coin sprite that flies to the counter when coins are paid.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class AdManager;
class GameManager;

void BuildAssistButtons(tu::Scene& scene, tu::GameObject& hud, GameManager& gm, AdManager& ads);
