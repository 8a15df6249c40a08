#pragma once
// The chest bar on the play screen (right edge: the key at its top, ticks for every point it needs)
// and the combo caption under the top bar.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class ChestSliderController;
class ComboManager;

// Canvas units from the right edge that the bar and its key's disc take in play (the disc, 116 wide,
// is centred 74 in from the edge), with a little air: the board's framing keeps its rods out of them.
constexpr float kChestBarSide = 150.0f;

// Built under `parent` (the canvas); `templates` holds the tick template. Returns the bar's object,
// the one the controller shows and hides.
tu::GameObject& BuildChestBar(tu::Scene& scene, tu::GameObject& parent, tu::GameObject& templates,
                              ChestSliderController*& slider, ComboManager*& combo);
