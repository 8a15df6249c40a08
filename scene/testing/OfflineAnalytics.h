#pragma once
// The analytics client as the game's tests want it: offline (no host, so every report stays queued,
// and is journalled for the test to read back), on a clock that stands still, with its files in a
// profile folder of the running test's own that goes with it. The remote configuration starts empty.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "analytics/PangolinClock.h"
#include "analytics/PangolinCore.h"
#include "platform/net/HttpClient.h"

namespace scenetest {

struct FixedPangolinClock : pangolin::PangolinClock {
    double GameTime() const override { return 0; }
    double RealTime() const override { return 0; }
    double UnscaledDeltaTime() const override { return 1.0 / 60; }
    std::int64_t UnixTimeMs() const override { return 1'700'000'000'000; }
};

class OfflineAnalytics {
public:
    // The profile folder is named after `name` (the test's, say) and the process.
    explicit OfflineAnalytics(const std::string& name);
    ~OfflineAnalytics();
    OfflineAnalytics(const OfflineAnalytics&) = delete;
    OfflineAnalytics& operator=(const OfflineAnalytics&) = delete;

    std::filesystem::path profile;
    FixedPangolinClock clock;
    tu::net::HttpClient http;
    std::unique_ptr<pangolin::PangolinCore> core;
};

}  // namespace scenetest
