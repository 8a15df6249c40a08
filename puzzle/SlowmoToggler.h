#pragma once
// Slows the game to a quarter of its speed and back, from a scene button.
#include "platform/core/Component.h"

class SlowmoToggler : public tu::Component {
    TU_COMPONENT(SlowmoToggler)
public:
    static constexpr double kSlowScale = 0.25;
    void Slowmo(bool slowmo);
};
