#pragma once
// The star-rating prompt: five stars to tap and a submit button, on a card over the game.
namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class rateus;

// Builds the prompt (hidden) under the canvas; returns its root, the controller's rateUsContent.
tu::GameObject& BuildRateUs(tu::Scene& scene, tu::GameObject& canvas, rateus*& prompt);
