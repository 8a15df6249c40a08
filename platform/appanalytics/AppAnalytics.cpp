/*
 * Queues dependency checks for the next Update and appends events to a file. Both hang on mDir:
 * while it is empty, checks answer UnavailableMissing and events are dropped without a log line.
 */
#include "platform/appanalytics/AppAnalytics.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/attribution/JsonLines.h"
#include "platform/log/Log.h"

namespace tu::appanalytics {

AppAnalytics& AppAnalytics::Main() {
    static AppAnalytics a;
    return a;
}

void AppAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    if (done) mChecks.push_back(std::move(done));
}

void AppAnalytics::Update() {
    // The list is taken out first, so a callback may ask for another check; that one waits for the
    // next Update.
    auto checks = std::move(mChecks);
    mChecks.clear();
    for (auto& c : checks)
        c(mDir.empty() ? DependencyStatus::UnavailableMissing : DependencyStatus::Available);
}

void AppAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    if (!mCollecting || mDir.empty()) return;
    nlohmann::json params = nlohmann::json::array();
    // A [name, value] pair per parameter keeps their order and any repeated names.
    for (const auto& p : parameters) params.push_back({p.name, p.value});
    sdk::AppendJsonLine(RecordsFile(),
                        {{"event", name}, {"parameters", params}, {"time", std::time(nullptr)}});
}

}  // namespace tu::appanalytics
