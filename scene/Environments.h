#pragma once
// The environments a level can be played in: each a sky, horizon and floor look kept as an inactive
// template (the manager shows an instance of it) and the rope colours that go with it.
#include <cstdint>
#include <vector>

namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class EnvironmentManager;

// The designer's colours of each environment (sRGB), in environment order: the screens that draw an
// environment in the interface (the level map) take them from here.
struct EnvironmentSky {
    const char* name;
    uint32_t top, horizon, floor;
};
const std::vector<EnvironmentSky>& EnvironmentSkies();

void BuildEnvironments(tu::Scene& scene, tu::GameObject& root, EnvironmentManager& environments);
