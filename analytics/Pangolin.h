#pragma once
// The static entry points the game calls (main thread; every call returns at once and never fails
// visibly). Without a live PangolinCore a report is dropped with a warning.
#include <cstdint>
#include <string>
#include <vector>

#include "analytics/PangolinCore.h"
#include "analytics/Params.h"

namespace pangolin {

class Pangolin {
public:
    static void Init(bool isOldUser = false, bool gdprSupported = true);

    static void Event(const std::string& type, std::int32_t level);
    static void Event(const std::string& type, std::int32_t level, const Params& parameters);
    static void CustomEvent(const std::string& type, std::int32_t level, const Params* param);
    static void LevelStarted(std::int32_t level, const Params& parameters);
    static void LevelCompleted(std::int32_t level, const Params& parameters);
    static void LevelFailed(std::int32_t level, const Params& parameters);
    static void Transaction(const std::string& type, std::int32_t level, std::int64_t amount,
                            std::int64_t finalAmount, const std::string& source);
    // Sent only when the ad configuration's ad_callback_logs is on.
    static void AdEvent(const std::string& name, const std::string& adUnitId, const std::string& error);
    static void AdRevenueEvent(const std::string& json);

    // Every request queued since start, in order: {url, data JSON}. Empty without a client.
    static size_t QueuedTotal();
    static std::vector<QueuedReport> QueuedSince(size_t since);
};

}  // namespace pangolin
