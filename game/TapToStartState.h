#pragma once
// The menu between levels: builds the next level behind itself and starts it on a tap (or at once
// when no level was ever passed).
#include <cstdint>

#include "platform/statemachine/StateMachine.h"

namespace tu {
class Animator;
class Text;
}  // namespace tu

class LevelProgression;

class TapToStartState : public tu::State {
    TU_COMPONENT(TapToStartState)
public:
    tu::Ref<tu::GameObject> ChallangesPanel;
    tu::Ref<tu::Text> ChallengeIndicatorText;
    // The menu's screen is the object of its animator, beside the state rather than under it, so its
    // "Main_OUT" can play on after the tap has moved the game on.
    tu::Ref<tu::Animator> Animator;
    tu::Ref<tu::GameObject> TapToStartPrompt;
    tu::Ref<::LevelProgression> LevelProgression;  // the bar of the level block
    tu::Ref<tu::GameObject> ButtonRow;             // the menu's buttons; the calendar's joins them
    int32_t CreatedLevelID_Index = 0;
    bool IsChallenge = false;

    void TapToStart();
    void StartGame();
    void ResetAll();
    // The badge counting challenges reached, not yet bought and affordable.
    void FillChallengeIndicator();
    void OpenCloseChallangesPanel();
    // The tracking-consent flow, when its plan has a screen for this level.
    void CheckIDFA();
    void SetActiveLevelProgression(bool active);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
};
