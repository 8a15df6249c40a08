#pragma once
// The second-chance state: three more moves for a rewarded video, with a ten-second ring and a
// decline button that appears after two seconds.
#include "platform/statemachine/StateMachine.h"
#include "platform/tasks/Task.h"

namespace tu {
class Text;
class Button;
class Image;
}  // namespace tu

class SecondChancePanel : public tu::State {
    TU_COMPONENT(SecondChancePanel)
public:
    tu::Ref<tu::Text> titleText, circleText;
    tu::Ref<tu::Button> continueButton, noThanksButton;
    tu::Ref<tu::Image> circleImage;
    tu::Ref<tu::GameObject> circleRectangle;
    tu::Ref<tu::GameObject> adsCoinButtonCountDown;
    tu::TaskId mSkipRoutine;

    void ShowRewAds();
    void Fail();
    void Continue();
    void StartAdButton();

protected:
    void OnEnable() override;
    void Update() override;

private:
    tu::Task RewardedWatcher();
    tu::Task NoThanksDelay();
    double mRingStart = 0;
    bool mRingRunning = false;
};
