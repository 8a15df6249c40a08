/*
 * Plays haptic patterns through Pulse, which drops them while VibrationsOn is false. The switch is
 * loaded on creation and flipped and saved by OpenCloseHaptic, and the power-off effect is a short
 * task of two pulses.
 */
#include "puzzle/VibrationsManager.h"

#include "economy/PlayerPreferences.h"
#include "platform/haptics/Haptics.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tasks/TaskScheduler.h"
#include "services/PangolinConnection.h"

namespace {
void Pulse(bool on, tu::HapticPattern pattern) {
    if (on) tu::Haptics::Global().Play(pattern);
}
}  // namespace

void VibrationsManager::OnCreate() {
    // A missing key reads as 1, so vibration starts on.
    VibrationsOn = PlayerPreferences::Prefs().GetInt(kVibrationsKey, 1) == 1;
}

void VibrationsManager::PlayActionMaded() {
    Pulse(VibrationsOn, tu::HapticPattern::MediumImpact);
}
void VibrationsManager::PlaySuccess() {
    Pulse(VibrationsOn, tu::HapticPattern::Success);
}
void VibrationsManager::PlayFailure() {
    Pulse(VibrationsOn, tu::HapticPattern::Failure);
}
void VibrationsManager::PlayWarning() {
    Pulse(VibrationsOn, tu::HapticPattern::Warning);
}

void VibrationsManager::PlayPowerOff() {
    if (!VibrationsOn) return;
    // A repeated call restarts the effect, so two pairs of pulses do not overlap.
    if (mPowerOffRoutine) tu::Tasks::Stop(mPowerOffRoutine);
    mPowerOffRoutine = tu::Tasks::Start(*this, PowerOff());
}

tu::Task VibrationsManager::PowerOff() {
    PlayFailure();
    co_await tu::WaitForSecondsRealtime(kPowerOffGap);
    // Checks the switch again, so turning vibration off during the gap drops this pulse.
    PlayWarning();
    // Forgets the finished task, so the next call does not try to stop it.
    mPowerOffRoutine = {};
}

void VibrationsManager::OpenCloseHaptic() {
    if (VibrationsOn)
        PangolinConnection::HapticDisabled();
    else
        PangolinConnection::HapticEnabled();
    VibrationsOn = !VibrationsOn;
    PlayerPreferences::Prefs().SetInt(kVibrationsKey, VibrationsOn ? 1 : 0);
}

void VibrationsManager::OpenCloseHapticAndroid() {
    OpenCloseHaptic();
    // Read after the flip, so the buttons show the new state.
    if (VibrationsOnButton) VibrationsOnButton->SetActive(VibrationsOn);
    if (VibrationsOffButton) VibrationsOffButton->SetActive(!VibrationsOn);
}
