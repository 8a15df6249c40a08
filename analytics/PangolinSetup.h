#pragma once
// Wiring for the composition root: the client's settings from the maker's settings.
#include <filesystem>

#include "analytics/PangolinCore.h"
#include "platform/settings/MakerSettings.h"

namespace pangolin {

// Host, game id and secret from `maker`; files under `profileDir`. Logs a secret-free summary.
PangolinCoreSettings CoreSettingsFrom(const tu::settings::MakerSettings& maker,
                                      const std::filesystem::path& profileDir, DeviceInfo device);

}  // namespace pangolin
