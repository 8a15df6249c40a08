#include "analytics/loader/EnginePangolinClock.h"

#include <chrono>
#include <cmath>

#include "platform/time/Clock.h"

namespace pangolin::loader {

EnginePangolinClock::EnginePangolinClock(const tu::Clock& clock, std::int64_t startWallMs)
    : mClock(clock), mStartWallMs(startWallMs) {
    if (mStartWallMs < 0) {
        using namespace std::chrono;
        mStartWallMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
}

double EnginePangolinClock::GameTime() const {
    return mClock.time();
}
double EnginePangolinClock::RealTime() const {
    return mClock.realtimeSinceStartup();
}
double EnginePangolinClock::UnscaledDeltaTime() const {
    return mClock.unscaledDeltaTime();
}

std::int64_t EnginePangolinClock::UnixTimeMs() const {
    return mStartWallMs + std::int64_t(std::llround(mClock.realtimeSinceStartup() * 1000.0));
}

}  // namespace pangolin::loader
