#pragma once
// The tap-hold option. No play logic reads it; the settings screen may listen.
#include <functional>

class InputOptions {
public:
    std::function<void(bool)> OnValueChanged;

    bool TapHold() const { return mTapHold; }
    // The listener hears the new value before it is stored.
    void SetTapHold(bool value) {
        if (OnValueChanged) OnValueChanged(value);
        mTapHold = value;
    }

private:
    bool mTapHold = false;
};
