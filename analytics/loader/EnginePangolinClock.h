#pragma once
// The client's clock read from the runtime clock, so its waits run on the same game time as the
// scene's. The wall clock is the start wall time plus the runtime's real time: on virtual time (tests,
// automation "advance") retry pauses and durations then follow the advanced time, not the host's.
#include <cstdint>

#include "analytics/PangolinClock.h"

namespace tu {
class Clock;
}

namespace pangolin::loader {

class EnginePangolinClock : public PangolinClock {
public:
    // `startWallMs` < 0: the system clock at construction.
    explicit EnginePangolinClock(const tu::Clock& clock, std::int64_t startWallMs = -1);

    double GameTime() const override;
    double RealTime() const override;
    double UnscaledDeltaTime() const override;
    std::int64_t UnixTimeMs() const override;

private:
    const tu::Clock& mClock;
    std::int64_t mStartWallMs;
};

}  // namespace pangolin::loader
