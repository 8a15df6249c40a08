/*
 * Supplies real clocks: durations come from the steady clock, which wall-clock changes cannot
 * move, and timestamps from the system clock.
 */
#include "analytics/PangolinClock.h"

#include <chrono>

namespace pangolin {
namespace {

double Seconds(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

}  // namespace

SystemPangolinClock::SystemPangolinClock() {
    mStart = Seconds(std::chrono::steady_clock::now());
    mLastFrame = mStart;
}

// The delta spans the last two calls and is 0 before the first, which the core's frame-rate
// sampling skips.
void SystemPangolinClock::Frame() {
    double now = Seconds(std::chrono::steady_clock::now());
    mDelta = now - mLastFrame;
    mLastFrame = now;
}

double SystemPangolinClock::RealTime() const {
    return Seconds(std::chrono::steady_clock::now()) - mStart;
}

std::int64_t SystemPangolinClock::UnixTimeMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace pangolin
