/*
 * Works out the colour to draw from the graphic's own colour and the state of the objects above
 * it.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace tu {

RectTransform* Graphic::rectTransform() const {
    return gameObject().GetComponent<RectTransform>();
}

glm::vec4 Graphic::transitionTint() const {
    glm::vec4 tint(1.0f);
    if (!tintedBySelectables()) return tint;
    // The walk starts at the graphic's own object, so a selectable beside it counts too. Nested
    // tints multiply: 0.8 and 0.5 give 0.4.
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* s = dynamic_cast<const Selectable*>(c.get()); s && s->isActiveAndEnabled())
                tint *= s->TransitionColor();
    return tint;
}

glm::vec4 Graphic::EffectiveColor() const {
    glm::vec4 c = color * transitionTint();
    c.a *= CanvasGroup::Resolve(gameObject()).alpha;
    return c;
}

}  // namespace tu
