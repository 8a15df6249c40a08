/*
 * Forwards the game's static calls to the live PangolinCore. Reporting calls look the core up
 * through one helper, which also warns about a dropped report, and most end in CustomEvent.
 * Nothing is stored here; queuing and sending belong to the core.
 */
#include "analytics/Pangolin.h"

#include "analytics/AdConfig.h"
#include "platform/log/Log.h"

namespace pangolin {
namespace {

// Returns null without a live core, so callers must test the result; `what` only labels the
// warning, which debugLog can silence.
PangolinCore* Core(const std::string& what) {
    PangolinCore* core = PangolinCore::Instance();
    if (!core && PangolinCore::debugLog)
        tu::Log::Warning("[Pangolin SDK] PangolinCore is missing from the first scene; dropped: ", what);
    return core;
}

}  // namespace

void Pangolin::Init(bool isOldUser, bool gdprSupported) {
    if (auto* core = Core("Init")) core->Init(isOldUser, gdprSupported);
}

void Pangolin::Event(const std::string& type, std::int32_t level) {
    // A null pointer leaves the record's parameter fields at their defaults.
    CustomEvent(type, level, nullptr);
}

void Pangolin::Event(const std::string& type, std::int32_t level, const Params& parameters) {
    CustomEvent(type, level, &parameters);
}

void Pangolin::CustomEvent(const std::string& type, std::int32_t level, const Params* param) {
    if (auto* core = Core(type)) core->CustomEvent(type, level, param);
}

void Pangolin::LevelStarted(std::int32_t level, const Params& parameters) {
    if (auto* core = Core("level_started")) {
        // Set before the event is queued; the completed and failed reports leave the current level
        // alone.
        core->SetCurrentLevel(level);
        core->CustomEvent("level_started", level, &parameters);
    }
}

void Pangolin::LevelCompleted(std::int32_t level, const Params& parameters) {
    CustomEvent("level_completed", level, &parameters);
}

void Pangolin::LevelFailed(std::int32_t level, const Params& parameters) {
    CustomEvent("level_failed", level, &parameters);
}

void Pangolin::Transaction(const std::string& type, std::int32_t level, std::int64_t amount,
                           std::int64_t finalAmount, const std::string& source) {
    if (auto* core = Core("transaction " + source))
        core->Transaction(type, level, amount, finalAmount, source);
}

void Pangolin::AdEvent(const std::string& name, const std::string& adUnitId, const std::string& error) {
    // Checked first, so a switched-off report costs no work and gives no missing-core warning.
    if (!AdConfig::AdCallbackLogs()) return;
    Params p;
    if (!adUnitId.empty()) p.Set("adUnitId", adUnitId);
    if (!error.empty()) p.Set("error", error);
    // A name of "loaded" is sent as "ads_sdk_loaded", with level -1. Passing the local's address
    // is fine because the core copies the parameters before returning.
    CustomEvent("ads_sdk_" + name, -1, &p);
}

void Pangolin::AdRevenueEvent(const std::string& json) {
    if (auto* core = Core("ad revenue")) core->AdRevenueEvent(json);
}

size_t Pangolin::QueuedTotal() {
    // Asks for the instance directly, so polling without a core stays silent.
    auto* core = PangolinCore::Instance();
    return core ? core->QueuedTotal() : 0;
}

std::vector<QueuedReport> Pangolin::QueuedSince(size_t since) {
    auto* core = PangolinCore::Instance();
    return core ? core->QueuedSince(since) : std::vector<QueuedReport>{};
}

}  // namespace pangolin
