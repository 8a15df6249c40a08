#pragma once
// The chest bar on the play screen (right edge: the key at its top, ticks for every point it needs)
// and the combo caption under the top bar.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class ChestSliderController;
class ComboManager;

// Built under `parent` (the canvas); `templates` holds the tick template. Returns the bar's object,
// the one the controller shows and hides.
tu::GameObject& BuildChestBar(tu::Scene& scene, tu::GameObject& parent, tu::GameObject& templates,
                              ChestSliderController*& slider, ComboManager*& combo);
