/*
 * Builds the ad settings in layers: the struct's defaults, then the config file, then the
 * environment, so a later layer wins. Both loading loops walk kKeys and pass each value as text to
 * ApplySetting, the one place that checks ranges. A refused value is logged and leaves its field
 * as the earlier layer set it, and the remaining keys are still applied.
 */
#include "platform/mediation/NetworkSettings.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/fs/Files.h"
#include "platform/log/Log.h"

namespace tu::mediation {
namespace {

struct Key {
    const char* file;
    const char* env;
};
constexpr Key kKeys[] = {
    {"fill", "TWISTUP_ADS_FILL"},
    {"latency", "TWISTUP_ADS_LATENCY"},
    {"start_error", "TWISTUP_ADS_START_ERROR"},
    {"video_seconds", "TWISTUP_ADS_VIDEO_SECONDS"},
    {"seed", "TWISTUP_ADS_SEED"},
};

std::optional<double> Number(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // The whole text must be one finite number: empty text and "6s" fail on where strtod stopped,
    // while "nan" and "1e999" parse and then fail isfinite.
    if (end == begin || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

bool ApplySetting(NetworkSettings& s, const std::string& key, const std::string& value, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = key + ": " + why;
        return false;
    };
    // Takes any text, so it has to come before the number parse that unknown keys must pass too.
    if (key == "start_error") {
        s.startError = value;
        return true;
    }
    if (key == "seed") {
        // strtoull would accept a sign and wrap "-1" to a huge value, so only digits get through;
        // a number beyond 64 bits becomes the largest one.
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
            return fail("not a whole number");
        s.seed = std::strtoull(value.c_str(), nullptr, 10);
        return true;
    }
    auto v = Number(value);
    if (!v) return fail("not a number");
    if (key == "fill") {
        if (*v < 0.0 || *v > 1.0) return fail("must lie in 0..1");
        s.fill = *v;
    } else if (key == "latency") {
        if (*v < 0.0 || *v > 600.0) return fail("must lie in 0..600 seconds");
        s.latencySeconds = *v;
    } else if (key == "video_seconds") {
        if (*v < 0.5 || *v > 600.0) return fail("must lie in 0.5..600 seconds");
        s.videoSeconds = *v;
    } else {
        return fail("unknown setting");
    }
    return true;
}

NetworkSettings LoadNetworkSettings(const std::filesystem::path& configDir, const EnvLookup& env) {
    NetworkSettings s;
    const std::filesystem::path file = configDir / "settings.json";
    if (auto text = files::Read(file, 1 << 20)) {
        // With exceptions off, broken JSON gives a discarded value, which is not an object, so the
        // file adds nothing.
        auto j = nlohmann::json::parse(*text, nullptr, false);
        auto ads = j.is_object() ? j.find("ads") : j.end();
        if (j.is_object() && ads != j.end() && !ads->is_object()) {
            Log::Error("settings: \"ads\" in ", file.string(), " is not an object; ad defaults kept");
        } else if (j.is_object() && ads != j.end()) {
            for (const Key& k : kKeys) {
                auto it = ads->find(k.file);
                if (it == ads->end() || it->is_null()) continue;
                // dump() turns the number 0.5 into "0.5", so plain and quoted numbers take the
                // same path.
                std::string value = it->is_string() ? it->get<std::string>() : it->dump();
                std::string error;
                if (!ApplySetting(s, k.file, value, &error))
                    Log::Error("settings: ads.", error, " in ", file.string(), "; default kept");
            }
        }
    }
    for (const Key& k : kKeys) {
        const char* v = env ? env(k.env) : nullptr;
        if (!v) continue;
        std::string error;
        if (!ApplySetting(s, k.file, v, &error)) Log::Error("settings: ", k.env, ": ", error, "; ignored");
    }
    return s;
}

NetworkSettings LoadNetworkSettings() {
    return LoadNetworkSettings(files::DefaultConfigDir(), [](const char* name) { return std::getenv(name); });
}

}  // namespace tu::mediation
