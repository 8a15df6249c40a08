#pragma once
// On a ring image under the canvas: a tap that picks no rod shows a small ring that grows and fades
// where the finger landed, so a miss reads as "heard you, nothing there" rather than a dead screen.
#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Canvas;
class Image;
}  // namespace tu

class TapRipple : public tu::Component {
    TU_COMPONENT(TapRipple)
public:
    tu::Ref<tu::Canvas> Canvas;
    tu::Ref<tu::Image> Ring;
    float Duration = 0.35f;  // seconds of real time
    float FromScale = 0.35f;
    float Alpha = 0.75f;

    // Shows the ripple centred on a screen point (pixels, top-left origin).
    void Play(glm::vec2 screenPoint);
};
