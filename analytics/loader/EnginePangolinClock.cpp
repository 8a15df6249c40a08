/*
 * Serves game time and frame length straight from the runtime clock, while real and wall time
 * follow the source picked at construction. The runtime clock is held by reference and must
 * outlive this object.
 */
#include "analytics/loader/EnginePangolinClock.h"

#include <chrono>
#include <cmath>

#include "platform/time/Clock.h"

namespace pangolin::loader {

EnginePangolinClock::EnginePangolinClock(const tu::Clock& clock, std::int64_t startWallMs, Source source)
    : mClock(clock), mStartWallMs(startWallMs), mSource(source) {
    // Zero is a valid start and is kept; Host never reads this value.
    if (mStartWallMs < 0) {
        using namespace std::chrono;
        mStartWallMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
}

double EnginePangolinClock::GameTime() const {
    return mClock.time();
}
double EnginePangolinClock::RealTime() const {
    if (mSource == Source::Host)
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
    return mClock.realtimeSinceStartup();
}
double EnginePangolinClock::UnscaledDeltaTime() const {
    return mClock.unscaledDeltaTime();
}

std::int64_t EnginePangolinClock::UnixTimeMs() const {
    using namespace std::chrono;
    if (mSource == Source::Host)
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The start is the wall time at runtime reading zero: start 1000 and 2.5 s give 3500.
    return mStartWallMs + std::int64_t(std::llround(mClock.realtimeSinceStartup() * 1000.0));
}

}  // namespace pangolin::loader
