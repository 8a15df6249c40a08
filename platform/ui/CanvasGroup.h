#pragma once
// Fades and locks a whole subtree: alpha multiplies into every graphic below, interactable = false makes
// every button below non-interactable, blocksRaycasts = false lets the pointer pass through to whatever
// lies underneath. Nested groups multiply (alpha) and AND (the flags) unless a group ignores its parents.
#include "platform/ui/UiComponent.h"

namespace tu {

class GameObject;

class CanvasGroup : public UiComponent {
    TU_COMPONENT(CanvasGroup)
public:
    uint8_t uiRoles() const override { return kGroupRole; }

    float alpha = 1.0f;  // read clamped to 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What every enabled group on `object` and above says, together.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect Resolve(const GameObject& object);
    // Folds this group into what its parents said.
    Effect Apply(const Effect& parents) const;
};

}  // namespace tu
