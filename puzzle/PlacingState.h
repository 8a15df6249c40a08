#pragma once
// Play state: lowers the end into its slot, counts the move, waits for the contact report and checks
// whether the level is solved.
#include "platform/statemachine/StateMachine.h"

class PlacingState : public tu::State {
    TU_COMPONENT(PlacingState)
public:
    bool IsGameOverRequested = false;

protected:
    void OnEnable() override;
    void Update() override;
};
