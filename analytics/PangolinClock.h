#pragma once
// The times the client reads. The game wires this to its runtime clock (game time, real time since
// start-up, the frame's unscaled duration) and to the wall clock; tests drive a manual one.
#include <cstdint>

namespace pangolin {

struct PangolinClock {
    virtual ~PangolinClock() = default;
    virtual double GameTime() const = 0;           // seconds of scaled game time
    virtual double RealTime() const = 0;           // seconds of real time since start-up
    virtual double UnscaledDeltaTime() const = 0;  // the last frame's unscaled duration, seconds
    virtual std::int64_t UnixTimeMs() const = 0;   // wall clock, ms since 1970 UTC
};

// Real clocks, for tools and processes without a frame loop of their own. Call Frame() once per loop.
class SystemPangolinClock : public PangolinClock {
public:
    SystemPangolinClock();
    void Frame();
    double GameTime() const override { return RealTime(); }
    double RealTime() const override;
    double UnscaledDeltaTime() const override { return mDelta; }
    std::int64_t UnixTimeMs() const override;

private:
    double mStart = 0, mLastFrame = 0, mDelta = 0;
};

}  // namespace pangolin
