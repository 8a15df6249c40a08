#pragma once
// The tutorial's hints over the play screen: the pointing hand, the rod highlights, the captions of the
// knot and lock levels, the arrow, and the objective screen of the move-limited first level.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class TutorialManager;

void BuildTutorialOverlay(tu::Scene& scene, tu::GameObject& canvas, TutorialManager& tutorials);
