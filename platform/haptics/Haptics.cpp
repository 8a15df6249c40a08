/*
 * Records haptic pulses and keeps a single shake amplitude for the camera. Play adds a known
 * pattern to the bounded history and raises the amplitude to that pattern's peak if it is higher;
 * Update then lowers it at a steady rate until it reaches zero.
 */
#include "platform/haptics/Haptics.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace tu {

const char* ToString(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Success:
            return "success";
        case HapticPattern::Warning:
            return "warning";
        case HapticPattern::Failure:
            return "failure";
        case HapticPattern::MediumImpact:
            return "medium impact";
    }
    return "unknown";
}

float Haptics::ShakeOf(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::MediumImpact:
            return 0.012f;
        case HapticPattern::Success:
            return 0.018f;
        case HapticPattern::Warning:
            return 0.025f;
        case HapticPattern::Failure:
            return 0.035f;
    }
    // Zero marks a value outside the enum. Play relies on this, so a new pattern needs a non-zero
    // shake or it will be ignored.
    return 0.0f;
}

void Haptics::Play(HapticPattern pattern) {
    if (ShakeOf(pattern) == 0.0f) {
        Log::Warning("Haptics: unknown pattern ", int(pattern), " ignored");
        return;
    }
    if (mRecent.size() == kHistory) mRecent.pop_front();
    mRecent.push_back(pattern);
    ++mPlayCount;
    // A weak pulse during a strong one does not cut the strong one short.
    mShake = std::max(mShake, ShakeOf(pattern));
}

void Haptics::Update(float realDeltaSeconds) {
    if (!(realDeltaSeconds > 0.0f)) return;  // also drops NaN
    // One rate for all pulses, 0.035 / 0.25 = 0.14 per second, so weaker ones end sooner: 0.012 is
    // gone after about 0.086 s.
    const float fadePerSecond = ShakeOf(HapticPattern::Failure) / kFadeSeconds;
    mShake = std::max(0.0f, mShake - realDeltaSeconds * fadePerSecond);
}

void Haptics::Clear() {
    mRecent.clear();
    mPlayCount = 0;
    mShake = 0.0f;
}

Haptics& Haptics::Global() {
    static Haptics instance;
    return instance;
}

}  // namespace tu
