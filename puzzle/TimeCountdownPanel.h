#pragma once
// The clock panel of a timed level.
#include "platform/core/Component.h"

namespace tu {
class GameObject;
class Text;
}  // namespace tu

class TimeCountdownPanel : public tu::Component {
    TU_COMPONENT(TimeCountdownPanel)
public:
    tu::Ref<tu::Text> TimeCountdownText;
    tu::Ref<tu::Text> CountDownToStartText;
    // The caption that names a challenge under the clock; shown only while one is played.
    tu::Ref<tu::GameObject> Label;

protected:
    void OnEnable() override;
};
