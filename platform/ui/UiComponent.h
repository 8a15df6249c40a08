#pragma once
// Base of the widget components the canvas walk looks at. The walk meets every component of every
// widget each frame; one cast to this base and a role mask is much cheaper than a cast per kind.
#include <cstdint>

#include "platform/core/Component.h"

namespace tu {

class UiComponent : public Component {
public:
    enum Role : uint8_t {
        kRectRole = 1,
        kGroupRole = 2,
        kSelectableRole = 4,
        kGraphicRole = 8,
        kMaskRole = 16,
    };
    virtual uint8_t uiRoles() const = 0;
};

}  // namespace tu
