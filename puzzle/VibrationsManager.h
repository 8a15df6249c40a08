#pragma once
// Haptic feedback of the puzzle, switched by the "Vibrations" preference.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"

class VibrationsManager : public tu::Component {
    TU_COMPONENT(VibrationsManager)
public:
    static constexpr const char* kVibrationsKey = "Vibrations";
    static constexpr double kPowerOffGap = 0.45;  // real seconds between the two pulses

    bool VibrationsOn = true;
    tu::Ref<tu::GameObject> VibrationsOnButton, VibrationsOffButton;
    tu::TaskId mPowerOffRoutine;

    void PlayActionMaded();
    void PlaySuccess();
    void PlayFailure();
    void PlayWarning();
    // Failure, then warning 0.45 s later; a new call cuts a running pattern.
    void PlayPowerOff();
    void OpenCloseHaptic();
    void OpenCloseHapticAndroid();

protected:
    void OnCreate() override;

private:
    tu::Task PowerOff();
};
