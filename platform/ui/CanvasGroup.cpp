/*
 * Combines nested groups by collecting the enabled ones from the object upwards in Resolve, then
 * folding them from the top down through Apply.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"

namespace tu {

CanvasGroup::Effect CanvasGroup::Apply(const Effect& parents) const {
    Effect e = ignoreParentGroups ? Effect{} : parents;
    // A NaN would pass through clamp and spread by multiplication, so a non-finite alpha counts as
    // fully opaque.
    float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    e.alpha *= a;
    e.interactable = e.interactable && interactable;
    e.blocksRaycasts = e.blocksRaycasts && blocksRaycasts;
    return e;
}

CanvasGroup::Effect CanvasGroup::Resolve(const GameObject& object) {
    // Groups nearest the object first; applying from the top down needs them the other way round.
    std::vector<const CanvasGroup*> chain;
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (auto& c : o->components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            chain.push_back(g);
        }
        // Apply discards everything above such a group, so the climb can end here.
        if (!chain.empty() && chain.back()->ignoreParentGroups) break;
    }
    Effect e;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) e = (*it)->Apply(e);
    return e;
}

}  // namespace tu
