/*
 * Copies the maker's host, game id and secret into the client's settings, adds the profile
 * directory and the moved-in device description, and logs one summary line.
 */
#include "analytics/PangolinSetup.h"

#include "platform/log/Log.h"

namespace pangolin {

PangolinCoreSettings CoreSettingsFrom(const tu::settings::MakerSettings& maker,
                                      const std::filesystem::path& profileDir, DeviceInfo device) {
    PangolinCoreSettings s;
    s.profileDir = profileDir;
    s.host = maker.analyticsHost;
    s.gameId = maker.gameId;
    s.gameSecret = maker.gameSecret;
    s.device = std::move(device);
    tu::Log::Info("analytics: ", tu::settings::Describe(maker), ", files in ", profileDir.string());
    return s;
}

}  // namespace pangolin
