#pragma once
// The maker's settings: where the analytics and time services live and how the game identifies itself
// to them. They belong to the build, not to the player, and never live in source code.
//
// Read from $XDG_CONFIG_HOME/twistup/settings.json, then overridden by the environment:
//   TWISTUP_ANALYTICS_HOST, TWISTUP_TIME_HOST, TWISTUP_GAME_ID, TWISTUP_GAME_SECRET,
//   TWISTUP_AD_APP_ID, TWISTUP_AD_APP_SIGNATURE.
// Secrets (the game secret and the ad signature) are never logged or written anywhere by us.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tu::settings {

struct MakerSettings {
    std::string analyticsHost;  // base URL such as "http://127.0.0.1:8080"; empty runs the client offline
    std::string timeHost;       // base URL of the time service; the analytics host when not set
    std::string gameId;
    std::string gameSecret;
    std::string adAppId;
    std::string adAppSignature;
};

// Looks up an environment variable; null when unset. Tests pass their own.
using EnvLookup = std::function<const char*(const char*)>;

// Never fails: a missing file gives empty values, a malformed file or a malformed host is logged and
// that value stays empty.
MakerSettings LoadMakerSettings(const std::filesystem::path& configDir, const EnvLookup& env);
MakerSettings LoadMakerSettings();  // the default folder and the process environment

// A log-safe one-line summary: hosts and ids as they are, secrets only as "set" or "not set".
std::string Describe(const MakerSettings& s);

// True for "http://host[:port][/prefix]" and "https://..." with a non-empty host.
bool IsServiceUrl(std::string_view url);

inline constexpr const char* kSettingsFileName = "settings.json";

}  // namespace tu::settings
