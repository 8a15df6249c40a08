#pragma once
// Clips everything below this widget to its rectangle, for drawing and for the pointer alike (a scroll
// area's viewport carries one, so rows scrolled out of view can neither be seen nor tapped).
#include "platform/core/Component.h"

namespace tu {

class RectMask : public Component {
    TU_COMPONENT(RectMask)
};

}  // namespace tu
