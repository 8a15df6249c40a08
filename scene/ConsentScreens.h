#pragma once
// The tracking-consent screens: the fifteen designs (scene objects named after their design, under
// "ConsentScreens"), the in-game copy of the system prompt with its seven decorations, the pop-up
// above the banner, and the plans remote configuration chooses from.
#include <vector>

#include "services/IDFA_Info.h"

namespace tu {
class GameObject;
class Scene;
}  // namespace tu
class IDFAController;

// The plans: plan n (1-based, as "idfa_order_new" counts) shows design n - 1 at level 3 and, after a
// rejection, the system prompt's copy at level 6; the copy's decoration goes round all seven.
std::vector<IDFA_ORDER> DefaultConsentPlans();

// Builds every screen (hidden) under the canvas and fills in the controller's references and plans.
void BuildConsentScreens(tu::Scene& scene, tu::GameObject& canvas, IDFAController& controller);
