#include "puzzle/EffectAutoDestruct.h"

#include "platform/core/GameObject.h"
#include "platform/tasks/TaskScheduler.h"

void EffectAutoDestruct::OnEnable() {
    tu::Tasks::Start(*this, ReturnLater());
}

tu::Task EffectAutoDestruct::ReturnLater() {
    co_await tu::WaitForSeconds(mDelay);
    // Back to the pool: a pooled copy is free again once inactive.
    gameObject().SetActive(false);
}
