#pragma once
// The full-screen house ad of the local ad network: an animated braid of rope over the game's colours,
// its count-down, a progress bar, the close button ("AdCloseButton") and, on rewarded videos, the skip
// button ("AdSkipButton") that forfeits the reward.
namespace tu {
class GameObject;
class Scene;
namespace mediation {
class FullScreenAdView;
}
}  // namespace tu

tu::mediation::FullScreenAdView& BuildAdOverlay(tu::Scene& scene, tu::GameObject& canvas);
