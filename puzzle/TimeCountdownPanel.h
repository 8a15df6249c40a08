#pragma once
// The clock panel of a timed level.
#include "platform/core/Component.h"

namespace tu {
class Text;
}

class TimeCountdownPanel : public tu::Component {
    TU_COMPONENT(TimeCountdownPanel)
public:
    tu::Ref<tu::Text> TimeCountdownText;
    tu::Ref<tu::Text> CountDownToStartText;

protected:
    void OnEnable() override;
};
