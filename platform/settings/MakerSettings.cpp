/*
 * Builds the settings in two layers: the JSON file first, then the environment, where a variable
 * that is set replaces the field it maps to. One table drives both passes, so a setting's key,
 * variable, target member and handling stay in step. Unusable values are logged and end up empty
 * instead of stopping the load. The time host takes over the analytics host only after both layers
 * are in, so an override of the analytics host reaches it too.
 */
#include "platform/settings/MakerSettings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/fs/Files.h"
#include "platform/log/Log.h"

namespace tu::settings {
namespace {

// Inner blanks stay, and text of nothing but blanks gives an empty string. For " g1 " b is 1 and e
// is 2, so two characters from index 1 remain.
std::string Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::string NormaliseHost(std::string host, const char* what, const char* source) {
    host = Trim(host);
    while (!host.empty() && host.back() == '/') host.pop_back();
    if (host.empty()) return host;
    if (!IsServiceUrl(host)) {
        // The value is not echoed: a secret pasted into the wrong field must not land in a log.
        Log::Error("settings: ", what, " from ", source, " is not an http:// or https:// URL (", host.size(),
                   " characters); running without it");
        return {};
    }
    return host;
}

struct Field {
    const char* jsonKey;
    const char* envVar;
    // A pointer to member lets both loops write to the right string without a branch for each
    // setting.
    std::string MakerSettings::*member;
    bool secret;
    bool host;
};

constexpr Field kFields[] = {
    {"analytics_host", "TWISTUP_ANALYTICS_HOST", &MakerSettings::analyticsHost, false, true},
    {"time_host", "TWISTUP_TIME_HOST", &MakerSettings::timeHost, false, true},
    {"game_id", "TWISTUP_GAME_ID", &MakerSettings::gameId, false, false},
    {"game_secret", "TWISTUP_GAME_SECRET", &MakerSettings::gameSecret, true, false},
    {"ad_app_id", "TWISTUP_AD_APP_ID", &MakerSettings::adAppId, false, false},
    {"ad_app_signature", "TWISTUP_AD_APP_SIGNATURE", &MakerSettings::adAppSignature, true, false},
};

// A settings file is a handful of short lines; anything larger is not ours.
constexpr size_t kMaxSettingsBytes = 64 << 10;

void ReadFile(const std::filesystem::path& file, MakerSettings& out) {
    files::ReadResult read = files::ReadCapped(file, kMaxSettingsBytes);
    if (read.status == files::ReadStatus::Missing) return;
    if (!read) {
        Log::Error("settings: ", file.string(), " ", read.error, "; using the environment only");
        return;
    }
    const std::string* text = &read.text;
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, tested
    // below.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("settings: ", file.string(), " is not a JSON object; using the environment only");
        return;
    }
    bool holdsSecret = false;
    for (const Field& f : kFields) {
        auto it = j.find(f.jsonKey);
        if (it == j.end() || it->is_null()) continue;
        if (!it->is_string()) {
            Log::Error("settings: \"", f.jsonKey, "\" in ", file.string(), " is not a string; ignored");
            continue;
        }
        std::string v = it->get<std::string>();
        out.*f.member = f.host ? NormaliseHost(v, f.jsonKey, file.c_str()) : Trim(v);
        // Tests the stored, trimmed value, so a blank secret does not call for the permission
        // check.
        holdsSecret = holdsSecret || (f.secret && !(out.*f.member).empty());
    }
    // A secret readable by other users of the machine is a leak waiting to happen.
    struct stat st {};
    // Any group or other permission bit triggers the warning: 0644 leaves 044 under the mask, 0600
    // leaves nothing.
    if (holdsSecret && ::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)))
        Log::Warning("settings: ", file.string(), " holds a secret but is readable by others; chmod 600 it");
}

}  // namespace

bool IsServiceUrl(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("http://"))
        rest = url.substr(7);
    else if (url.starts_with("https://"))
        rest = url.substr(8);
    else
        return false;
    size_t end = rest.find('/');
    std::string_view hostPort = rest.substr(0, end);
    if (hostPort.empty() || hostPort.front() == ':') return false;
    for (char c : url)
        if (c <= ' ' || c == '"' || c == '\\' || c == 0x7f) return false;
    return true;
}

MakerSettings LoadMakerSettings(const std::filesystem::path& configDir, const EnvLookup& env) {
    MakerSettings s;
    ReadFile(configDir / kSettingsFileName, s);
    for (const Field& f : kFields) {
        const char* v = env ? env(f.envVar) : nullptr;
        if (!v) continue;
        // A set variable wins even when it is empty or a malformed host: the file's value is then
        // replaced by an empty one.
        s.*f.member = f.host ? NormaliseHost(v, f.jsonKey, f.envVar) : Trim(v);
    }
    // The time service is the maker's too; unless told otherwise it answers on the analytics host.
    if (s.timeHost.empty()) s.timeHost = s.analyticsHost;
    return s;
}

MakerSettings LoadMakerSettings() {
    // The pointer from getenv is copied into a string before the next lookup, so it need not
    // outlive that.
    return LoadMakerSettings(files::DefaultConfigDir(), [](const char* name) { return std::getenv(name); });
}

std::string Describe(const MakerSettings& s) {
    auto show = [](const std::string& v) { return v.empty() ? std::string("(none)") : v; };
    auto secret = [](const std::string& v) { return v.empty() ? "not set" : "set"; };
    return "analytics host " + show(s.analyticsHost) + ", time host " + show(s.timeHost) + ", game id " +
           show(s.gameId) + ", game secret " + secret(s.gameSecret) + ", ad app id " + show(s.adAppId) +
           ", ad signature " + secret(s.adAppSignature);
}

}  // namespace tu::settings
