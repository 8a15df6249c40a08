#pragma once
// The client's clock: game time and the frame's duration from the runtime clock, so the client's
// game-time readings match the scene's. Real time and the wall clock come from one of two sources:
//   Host    the machine's clocks. The game uses this: waits that exist to give a real server time
//           (the open request's 5 s, retry pauses) then last real seconds even when the runtime runs
//           on virtual time (headless, automation "advance"), and records carry true timestamps.
//   Engine  the runtime's real time, with the wall clock as the start wall time plus it. Tests that
//           drive the loader on virtual time use this.
#include <chrono>
#include <cstdint>

#include "analytics/PangolinClock.h"

namespace tu {
class Clock;
}

namespace pangolin::loader {

class EnginePangolinClock : public PangolinClock {
public:
    enum class Source { Host, Engine };

    // `startWallMs` < 0: the system clock at construction (Engine source only).
    explicit EnginePangolinClock(const tu::Clock& clock, std::int64_t startWallMs = -1,
                                 Source source = Source::Engine);

    double GameTime() const override;
    double RealTime() const override;
    double UnscaledDeltaTime() const override;
    std::int64_t UnixTimeMs() const override;

private:
    const tu::Clock& mClock;
    std::int64_t mStartWallMs;
    Source mSource;
    std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

}  // namespace pangolin::loader
