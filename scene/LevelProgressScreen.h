#pragma once
// The menu's level bar: the block of 20 levels as a row of dots between three challenge trophies.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class LevelProgression;

// Built under the menu's screen (`menu`), so it comes and goes with it; the state shows and hides the
// bar itself.
LevelProgression& BuildLevelProgress(tu::Scene& scene, tu::GameObject& menu);
