#pragma once
// Clips everything below this widget to its rectangle, for drawing and for the pointer alike (a scroll
// area's viewport carries one, so rows scrolled out of view can neither be seen nor tapped).
#include "platform/ui/UiComponent.h"

namespace tu {

class RectMask : public UiComponent {
    TU_COMPONENT(RectMask)
public:
    uint8_t uiRoles() const override { return kMaskRole; }
};

}  // namespace tu
