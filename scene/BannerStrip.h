#pragma once
// The banner at the bottom of the screen: the facade's banner area (shown and hidden with the
// screens), and inside it the strip the local network's house banner is drawn on.
namespace tu {
class GameObject;
class RectTransform;
class Scene;
}  // namespace tu

// Returns the banner area for the ads facade.
tu::RectTransform& BuildBannerStrip(tu::Scene& scene, tu::GameObject& canvas);
