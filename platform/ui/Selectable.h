#pragma once
// Base of the widgets the pointer presses (buttons, drop-downs). It owns the interactable flag and the
// colour transition: the renderer multiplies TransitionColor() into every image below the widget.
// The game's look depends on the defaults: opaque white when normal, white at alpha 0.4 when disabled.
#include <glm/vec4.hpp>

#include "platform/ui/UiComponent.h"

namespace tu {

class EventSystem;

class Selectable : public UiComponent {
public:
    uint8_t uiRoles() const override { return kSelectableRole; }

    struct ColorBlock {
        glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
        glm::vec4 pressedColor{0.88f, 0.88f, 0.88f, 1.0f};
        glm::vec4 disabledColor{1.0f, 1.0f, 1.0f, 0.4f};
    };
    enum class State { Normal, Pressed, Disabled };

    bool interactable = true;
    ColorBlock colors;

    // Own flag, active and enabled, and every canvas group above allows interaction.
    bool IsInteractable() const;
    bool isPressed() const { return mPressed; }
    State state() const;
    glm::vec4 TransitionColor() const;
    // The colour for a state decided by the caller (the canvas walk already knows the groups).
    glm::vec4 TransitionColorFor(bool groupsAllow) const;

protected:
    friend class EventSystem;
    Selectable() = default;
    Selectable(const Selectable& o) : UiComponent(o), interactable(o.interactable), colors(o.colors) {}

    // A press and a release on this widget, while interactable.
    virtual void OnClick() {}
    void SetPressed(bool pressed) { mPressed = pressed; }
    void OnDisable() override { mPressed = false; }

private:
    bool mPressed = false;
};

}  // namespace tu
