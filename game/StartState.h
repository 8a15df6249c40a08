#pragma once
// Builds the level (unless the menu already did) and hands over to play once it is built.
#include "platform/statemachine/StateMachine.h"

class StartState : public tu::State {
    TU_COMPONENT(StartState)
public:
    // Set by a restart or a challenge start: rebuild the level here even in tap-to-start mode.
    bool CreateLevel = false;

protected:
    void OnEnable() override;
    void Update() override;
};
