#pragma once
// The second-chance offer on a lost level: the turning ring over the offer, continue by video, no thanks.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class SecondChancePanel;

void BuildSecondChance(tu::Scene& scene, tu::GameObject& state, SecondChancePanel& chance);
