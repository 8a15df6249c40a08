#pragma once
// Something the renderer draws for a widget: an image or a text. It carries a colour and whether the
// pointer can hit it.
#include <glm/vec4.hpp>

#include "platform/ui/UiComponent.h"

namespace tu {

class RectTransform;

class Graphic : public UiComponent {
public:
    uint8_t uiRoles() const override { return kGraphicRole; }

    glm::vec4 color{1.0f};
    // Only raycast targets take the pointer; a hit lands on the top-most one under it.
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // Buttons tint the images under them; texts keep their own colour.
    virtual bool tintedBySelectables() const = 0;

    // The product of the transition colours of every button (or other selectable) above, for images;
    // white for texts.
    glm::vec4 transitionTint() const;
    // What the renderer shows now: colour × transition tint, alpha × canvas-group alpha.
    glm::vec4 EffectiveColor() const;
};

}  // namespace tu
