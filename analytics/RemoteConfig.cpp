/*
 * Turns a configuration answer into a table of raw texts and converts an entry only when a getter
 * asks for it. Init checks the whole answer first and writes to the table last; later Init calls
 * merge into what is there, and Clear empties it. The typed getters look the key up, run the text
 * through the helpers below, and return the caller's default when the key is missing or its text
 * does not convert.
 */
#include "analytics/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "analytics/JsonText.h"
#include "platform/log/FloatText.h"
#include "platform/log/Log.h"

namespace pangolin {
namespace {

// The early return matters: for a blank-only text both searches give npos, which is no usable
// offset. For " 42\n", b is 1 and the last match is 2, so the length is 2.
std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Whole-text parse, surrounding blanks and a leading '+' allowed, nothing else.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    s = Trim(s);
    // std::from_chars rejects a leading '+', so it is dropped here. The check on s[1] keeps "+-5"
    // from turning into -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    if (s.empty()) return false;
    T v{};
    if constexpr (std::is_floating_point_v<T>) {
        if (!tu::ParseFloating(s, v)) return false;
    } else {
        auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
        // An out-of-range value sets ec; trailing characters leave ptr short of the end, so
        // "12abc" and "3.0" both fail as integers.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    }
    // Written only on success, so a caller may read its variable only after a true result.
    out = v;
    return true;
}

// Only `a` is lower-cased, so `b` must already be lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

RemoteConfig& RemoteConfig::GetInstance() {
    static RemoteConfig instance;
    return instance;
}

bool RemoteConfig::Init(std::string_view text) {
    auto fail = [&](const char* why) {
        tu::Log::Error("[Pangolin SDK] Remote config ", why, "; keeping the current configuration");
        return false;
    };
    json::Json j = json::Parse(text);
    if (j.is_discarded()) return fail("is not JSON");
    if (!j.is_object()) return fail("is not a JSON object");
    // Pairs are gathered here first, so a failure further down leaves the table untouched.
    std::vector<std::pair<std::string, std::string>> pairs;
    // Absent or null data is accepted: the tag is still updated and no entry changes.
    if (auto data = j.find("data"); data != j.end() && !data->is_null()) {
        if (!data->is_object()) return fail("data is not an object");
        auto keys = data->find("keys");
        auto values = data->find("values");
        bool hasKeys = keys != data->end() && !keys->is_null();
        bool hasValues = values != data->end() && !values->is_null();
        if ((hasKeys && !keys->is_array()) || (hasValues && !values->is_array()))
            return fail("keys or values are not lists");
        size_t nk = hasKeys ? keys->size() : 0, nv = hasValues ? values->size() : 0;
        if (nk != nv)
            tu::Log::Warning("[Pangolin SDK] Remote config has ", nk, " keys and ", nv,
                             " values; the unmatched ones are ignored");
        // With 3 keys and 2 values, only indexes 0 and 1 are read.
        for (size_t i = 0; i < std::min(nk, nv); ++i) {
            const auto& k = (*keys)[i];
            const auto& v = (*values)[i];
            if (!k.is_string() || !v.is_string()) {
                tu::Log::Warning("[Pangolin SDK] Remote config entry ", i,
                                 " is not a pair of texts; ignored");
                continue;
            }
            pairs.emplace_back(k.get<std::string>(), v.get<std::string>());
        }
    }
    userTag = json::String(j, "tag", "NO_TAG");
    // A key repeated in the answer ends with its last value; keys the answer omits keep their
    // earlier ones.
    for (auto& [k, v] : pairs) variables[std::move(k)] = std::move(v);
    return true;
}

std::string RemoteConfig::Get(const std::string& key, const std::string& def) const {
    auto it = variables.find(key);
    return it == variables.end() ? def : it->second;
}

std::int32_t RemoteConfig::GetInt(const std::string& key, std::int32_t def) const {
    auto it = variables.find(key);
    std::int32_t v;
    // The && guards v, which is uninitialised until ParseNumber succeeds. "2147483648" overflows
    // here and gives def, while GetLong reads it.
    return it != variables.end() && ParseNumber(it->second, v) ? v : def;
}

std::int64_t RemoteConfig::GetLong(const std::string& key, std::int64_t def) const {
    auto it = variables.find(key);
    std::int64_t v;
    return it != variables.end() && ParseNumber(it->second, v) ? v : def;
}

bool RemoteConfig::GetBool(const std::string& key, bool def) const {
    auto it = variables.find(key);
    if (it == variables.end()) return def;
    std::string_view s = Trim(it->second);
    if (EqualsNoCase(s, "true")) return true;
    if (EqualsNoCase(s, "false")) return false;
    // Other texts, "1" and "0" included, give the default.
    return def;
}

float RemoteConfig::GetFloat(const std::string& key, float def) const {
    auto it = variables.find(key);
    float v;
    return it != variables.end() && ParseNumber(it->second, v) ? v : def;
}

double RemoteConfig::GetDouble(const std::string& key, double def) const {
    auto it = variables.find(key);
    double v;
    return it != variables.end() && ParseNumber(it->second, v) ? v : def;
}

void RemoteConfig::Clear() {
    variables.clear();
    // Differs from the "NO_TAG" Init stores for an untagged answer, so the two states stay
    // distinguishable.
    userTag = "NOT_TAGGED";
}

}  // namespace pangolin
