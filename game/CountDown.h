#pragma once
// A loading indicator: a number counting down once a second beside a spinning icon; reports a
// timeout event when it reaches zero.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"

namespace tu {
class Text;
}

class CountDown : public tu::Component {
    TU_COMPONENT(CountDown)
public:
    tu::Ref<tu::GameObject> LoadingIcon;
    tu::Ref<tu::Text> CountText;
    int32_t Count = 5;
    int32_t mCurrentCount = 0;
    float RotateSpeed = 1.0f;
    bool willSendEvent = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    tu::Task CountRoutine();
    tu::TaskId mTask;
};
