#pragma once
// The level map screen: the environments' scenery, the scrolling window of level icons, the
// you-are-here pin, the chests, and the button that goes on to the menu.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class MapState;

void BuildMap(tu::Scene& scene, tu::GameObject& state, MapState& map);
