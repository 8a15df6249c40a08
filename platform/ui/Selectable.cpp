/*
 * Works out a widget's usability, state and tint on each call from its own flag, its active state,
 * the canvas groups and mPressed, caching nothing.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace tu {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Resolve(gameObject()).interactable;
}

Selectable::State Selectable::state() const {
    if (!IsInteractable()) return State::Disabled;
    return mPressed ? State::Pressed : State::Normal;
}

glm::vec4 Selectable::TransitionColorFor(bool groupsAllow) const {
    // Tested before mPressed, so a widget disabled in mid-press shows disabledColor.
    if (!(interactable && groupsAllow && isActiveAndEnabled())) return colors.disabledColor;
    return mPressed ? colors.pressedColor : colors.normalColor;
}

glm::vec4 Selectable::TransitionColor() const {
    return TransitionColorFor(CanvasGroup::Resolve(gameObject()).interactable);
}

}  // namespace tu
