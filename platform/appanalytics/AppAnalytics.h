#pragma once
// The app-analytics SDK, as a small local stand-in: a dependency check that answers on the next
// Update, a collection switch, and events with parameters written one JSON record a line to
// <profile>/app_analytics.jsonl. It has no network of its own.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tu::appanalytics {

enum class DependencyStatus { Available = 0, UnavailableDisabled = 1, UnavailableMissing = 3 };

struct Parameter {
    std::string name, value;
};

class AppAnalytics {
public:
    void Open(const std::filesystem::path& profileDir) { mDir = profileDir; }
    void Close() { mDir.clear(); }
    // Asynchronous like the real thing: `done` runs from the next Update.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    void SetAnalyticsCollectionEnabled(bool enabled) { mCollecting = enabled; }
    bool collecting() const { return mCollecting; }
    // The default application instance exists once a check has succeeded.
    bool DefaultInstance() const { return mHasInstance; }
    void TakeDefaultInstance() { mHasInstance = true; }
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    void Update();

    std::filesystem::path RecordsFile() const { return mDir / "app_analytics.jsonl"; }
    static AppAnalytics& Main();

private:
    std::filesystem::path mDir;
    std::vector<std::function<void(DependencyStatus)>> mChecks;
    bool mCollecting = false, mHasInstance = false;
};

}  // namespace tu::appanalytics
