#pragma once
// On a pooled effect: goes back to its pool (is deactivated) a fixed time after each activation.
#include "platform/core/Component.h"
#include "platform/tasks/Task.h"

namespace tu {
class BasicPool;
}

class EffectAutoDestruct : public tu::Component {
    TU_COMPONENT(EffectAutoDestruct)
public:
    tu::BasicPool* mPool = nullptr;
    float mDelay = 1.5f;  // seconds of game time

    void Initialize(tu::BasicPool* pool, float delay) {
        mPool = pool;
        mDelay = delay;
    }

protected:
    void OnEnable() override;

private:
    tu::Task ReturnLater();
};
