#pragma once
// The haptics adapter. Desktops have no motor, so this version does the honest least: it remembers what was
// played (tests read it) and turns each pulse into a brief camera shake the renderer may apply.
// Whether haptics are switched on is the game's business; everything that reaches Play is played.
#include <cstddef>
#include <deque>

namespace tu {

enum class HapticPattern { Success, Warning, Failure, MediumImpact };

const char* ToString(HapticPattern pattern);

class Haptics {
public:
    static constexpr size_t kHistory = 16;
    static constexpr float kFadeSeconds = 0.25f;  // the strongest shake is gone after this long

    void Play(HapticPattern pattern);
    // Fades the shake. Real seconds: a slowed game must not make the camera tremble longer.
    void Update(float realDeltaSeconds);

    // Camera offset amplitude in world units; 0 at rest.
    float CameraShake() const { return mShake; }
    // The last kHistory patterns, oldest first.
    const std::deque<HapticPattern>& Recent() const { return mRecent; }
    size_t PlayCount() const { return mPlayCount; }
    void Clear();

    // Peak shake of one pulse: a failure is felt more than a tap.
    static float ShakeOf(HapticPattern pattern);

    // The game's shared instance.
    static Haptics& Global();

private:
    std::deque<HapticPattern> mRecent;
    size_t mPlayCount = 0;
    float mShake = 0.0f;
};

}  // namespace tu
