#pragma once
// Developer tuning record: a level number with a change notification, and a reset of saved state.
#include <cstdint>
#include <functional>

class LevelOptions {
public:
    std::function<void()> OnValueChanged;

    int32_t Level() const { return mLevel; }
    void SetLevel(int32_t value) {
        mLevel = value;
        if (OnValueChanged) OnValueChanged();
    }
    // Deletes every key of the preference store.
    void ClearPreferences();

private:
    int32_t mLevel = 1;
};
