#include "scene/testing/OfflineAnalytics.h"

#include <unistd.h>

#include "analytics/RemoteConfig.h"

namespace scenetest {

// Builds the analytics core over an emptied profile folder and a cleared remote configuration, and
// clears both again on destruction.
OfflineAnalytics::OfflineAnalytics(const std::string& name) {
    profile = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
    pangolin::RemoteConfig::GetInstance().Clear();
    pangolin::PangolinCoreSettings s;
    s.profileDir = profile;  // no host: reports stay queued
    s.keepJournal = true;    // the tests read every report back
    core = std::make_unique<pangolin::PangolinCore>(s, clock, http);
}

OfflineAnalytics::~OfflineAnalytics() {
    // The core is released before its folder is deleted, and the error code keeps a failed removal
    // from throwing out of the destructor.
    core.reset();
    pangolin::RemoteConfig::GetInstance().Clear();
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
}

}  // namespace scenetest
