#pragma once
// The platform's tracking dialog ("TrackingPrompt", buttons "TrackingAllow" and "TrackingDeny") over
// everything else, and the alert card it is drawn with, which the game's in-game copy of it reuses.
#include <functional>
#include <glm/vec2.hpp>

namespace tu {
class Button;
class GameObject;
class Scene;
namespace tracking {
class TrackingPromptView;
}
}  // namespace tu

// The card of a system alert: its title and message, and its two stacked buttons.
struct SystemAlert {
    tu::GameObject* card = nullptr;
    tu::Button* deny = nullptr;   // the upper button, "Ask App Not to Track"
    tu::Button* allow = nullptr;  // the lower button, "Allow"
    glm::vec2 size{0, 0};
    glm::vec2 denyCentre{0, 0}, allowCentre{0, 0};  // on the card, from its centre
    glm::vec2 rowSize{0, 0};
};

// `beforeButtons`, when given, runs after the card's texts and before its buttons, so what it adds
// (highlights round the buttons) is drawn under them.
SystemAlert BuildSystemAlert(tu::Scene& scene, tu::GameObject& parent,
                             const std::function<void(const SystemAlert&)>& beforeButtons = {});

tu::tracking::TrackingPromptView& BuildTrackingPrompt(tu::Scene& scene, tu::GameObject& canvas);
