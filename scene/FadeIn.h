#pragma once
// On a full screen: each time it shows, it fades in over the screen before it instead of cutting to it.
// Needs a CanvasGroup on the same object. Runs on real time.
#include "platform/core/Component.h"

class FadeIn : public tu::Component {
    TU_COMPONENT(FadeIn)
public:
    float duration = 0.35f;  // seconds

protected:
    void OnEnable() override;
};
