#pragma once
#include <functional>

#include "platform/core/Component.h"
#include "platform/tasks/Task.h"

namespace tu {

struct DelayUtility {
    // Runs `action` once, `delay` seconds from now (real time when `realtime`, else game time), as a
    // task of `holdLive`: if its object is deactivated or destroyed first, the action never runs.
    // A null action does nothing.
    static TaskId DelayedAction(Component& holdLive, std::function<void()> action, double delay,
                                bool realtime);
};

}  // namespace tu
