#pragma once
// On a panel: each time it shows, it grows from a little smaller with a slight overshoot while the
// backdrop behind it fades in, so a screen arrives instead of blinking on. Runs on real time, so a
// slowed game still opens its panels briskly.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Image;
}

class PopIn : public tu::Component {
    TU_COMPONENT(PopIn)
public:
    tu::Ref<tu::Image> backdrop;  // optional: faded from clear to its own alpha
    float fromScale = 0.82f;
    float duration = 0.32f;  // seconds

protected:
    void OnEnable() override;

private:
    float mBackdropAlpha = -1.0f;  // the backdrop's alpha as built, read on first show
};
