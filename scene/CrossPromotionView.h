#pragma once
// The cross promotion on the tap-to-start screen: a white card holding the looping clip, below the
// title, that opens the promoted game's page when tapped. Its manager sits on the screen itself, so
// every showing of the menu may start the next clip.
#include <filesystem>

namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class CrossAdsManager;

// Every .mp4 in `promoDir` is a promotion clip named by its file stem (its creative id); a missing
// folder means no clips, and the promotion stays hidden.
CrossAdsManager& BuildCrossPromotion(tu::Scene& scene, tu::GameObject& screen,
                                     const std::filesystem::path& promoDir);
