#pragma once
// Play state: the lifted end waits in the air for a tapped target rod and flies above its lowest empty
// slot.
#include "platform/statemachine/StateMachine.h"

class Path;

class TargetingState : public tu::State {
    TU_COMPONENT(TargetingState)
public:
    Path* mPath = nullptr;

    void SetTarget(Path* path);

protected:
    void OnEnable() override;
    void Update() override;
};
