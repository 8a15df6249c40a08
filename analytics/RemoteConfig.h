#pragma once
// The remote configuration: a table of texts from the service (or the last saved copy), read through
// typed getters that fall back to the caller's default. Numbers are read in the invariant form: a dot
// is the decimal separator, "1,5" is not a number.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pangolin {

class RemoteConfig {
public:
    // The one table, created on first use; usable from the first frame.
    static RemoteConfig& GetInstance();

    // Reads a ConfigResponse {"tag": "...", "data": {"keys": [...], "values": [...]}}: userTag = tag
    // ("NO_TAG" when absent), then each key gets its value. Unreadable text changes nothing, is logged
    // and returns false.
    bool Init(std::string_view configResponseJson);

    std::string Get(const std::string& key, const std::string& def) const;
    std::int32_t GetInt(const std::string& key, std::int32_t def) const;
    std::int64_t GetLong(const std::string& key, std::int64_t def) const;
    bool GetBool(const std::string& key, bool def) const;  // "true"/"false", any case
    float GetFloat(const std::string& key, float def) const;
    double GetDouble(const std::string& key, double def) const;

    // Back to the state of a fresh start (tests, and a profile switch).
    void Clear();

    std::unordered_map<std::string, std::string> variables;
    std::string userTag = "NOT_TAGGED";
};

}  // namespace pangolin
