#pragma once
// An animated on/off switch: the knob slides, the background blends between its two colours and the
// on and off icons cross-fade. The switch's manager flips only when the animation ends, so a second tap
// during it changes nothing.
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace tu {
class Image;
class RectTransform;
}  // namespace tu

enum class ToggleType { Vibration = 0, Sound = 1, ColorAid = 2 };

class ToggleControl : public tu::Component {
    TU_COMPONENT(ToggleControl)
public:
    bool isOn = true;
    glm::vec4 onColorBg{0.3f, 0.8f, 0.4f, 1.0f};
    glm::vec4 offColorBg{0.6f, 0.6f, 0.6f, 1.0f};
    tu::Ref<tu::Image> toggleBgImage;
    tu::Ref<tu::RectTransform> toggle;  // the switch body
    tu::Ref<tu::GameObject> handle;     // the sliding knob
    tu::Ref<tu::RectTransform> handleTransform;
    float handleSize = 0.0f;
    float onPosX = 0.0f, offPosX = 0.0f;
    float handleOffset = 10.0f;
    tu::Ref<tu::GameObject> onIcon, offIcon;  // each carries a canvas group
    float speed = 1.0f;
    bool switching = false;
    ToggleType toggleType = ToggleType::Sound;
    // Progress of this switch's animation, 0..1. Each switch keeps its own, so two switches tapped in
    // quick succession animate at their own pace.
    float t = 0.0f;

    void Switching();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void Update() override;

private:
    void Toggle(bool status);
    void ShowState();
    float Advance();
};
