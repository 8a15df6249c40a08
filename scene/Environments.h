#pragma once
// The environments a level can be played in: each a sky, horizon and floor look kept as an inactive
// template (the manager shows an instance of it) and the rope colours that go with it.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class EnvironmentManager;

void BuildEnvironments(tu::Scene& scene, tu::GameObject& root, EnvironmentManager& environments);
