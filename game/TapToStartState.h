#pragma once
// The menu between levels: builds the next level behind itself and starts it on a tap (or at once
// when no level was ever passed).
#include <cstdint>

#include "platform/statemachine/StateMachine.h"

namespace tu {
class Text;
}

class TapToStartState : public tu::State {
    TU_COMPONENT(TapToStartState)
public:
    tu::Ref<tu::GameObject> ChallangesPanel;
    tu::Ref<tu::Text> ChallengeIndicatorText;
    int32_t CreatedLevelID_Index = 0;
    bool IsChallenge = false;

    void TapToStart();
    void StartGame();
    void ResetAll();

protected:
    void OnEnable() override;
    void OnDisable() override;
};
