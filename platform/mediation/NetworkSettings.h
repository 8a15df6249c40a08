#pragma once
// How the local house-ad network behaves: a maker's setting, so a build can be tried with no fill,
// slow fills or a start failure without any ad account.
//
// Read from the "ads" object of $XDG_CONFIG_HOME/twistup/settings.json, then overridden by the
// environment: TWISTUP_ADS_FILL (0..1), TWISTUP_ADS_LATENCY (seconds), TWISTUP_ADS_START_ERROR (text),
// TWISTUP_ADS_VIDEO_SECONDS, TWISTUP_ADS_SEED.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tu::mediation {

struct NetworkSettings {
    double fill = 1.0;                      // chance that one load request gets an ad
    double latencySeconds = 1.5;            // real seconds from a request (start or load) to its answer
    std::string startError;                 // not empty: the network's start fails with this text
    double videoSeconds = 15.0;             // length of a rewarded video
    double interstitialCloseSeconds = 5.0;  // an interstitial can be closed after this long
    std::optional<uint64_t> seed;           // fills and revenues repeat with a seed; random without one
};

using EnvLookup = std::function<const char*(const char*)>;

// Never fails: a bad value is logged and its default kept.
NetworkSettings LoadNetworkSettings(const std::filesystem::path& configDir, const EnvLookup& env);
NetworkSettings LoadNetworkSettings();  // the default folder and the process environment

// One setting by its file key ("fill", "latency", "start_error", "video_seconds", "seed") from text, as
// the environment and the automation interface give it. False (and `error` filled) on a bad value.
bool ApplySetting(NetworkSettings& s, const std::string& key, const std::string& value, std::string* error);

}  // namespace tu::mediation
