#pragma once
// The level-failed screen with its retry button.
#include "platform/statemachine/StateMachine.h"

class RemoteFailState : public tu::State {
    TU_COMPONENT(RemoteFailState)
public:
    void Retry();
};
