/*
 * Holds one process-wide configuration, which Init replaces as a whole and GetList reads by key;
 * before Init it is a default AdConfigData.
 */
#include "analytics/AdConfig.h"

namespace pangolin {
namespace {
AdConfigData& Current() {
    static AdConfigData data;
    return data;
}
}  // namespace

void AdConfig::Init(const AdConfigData& data) {
    Current() = data;
}
const AdConfigData& AdConfig::Get() {
    return Current();
}

std::vector<std::string> AdConfig::GetList(const std::string& key, const std::vector<std::string>& def) {
    for (const auto& p : Current().parameters) {
        if (p.key != key) continue;
        std::vector<std::string> out;
        size_t start = 0;
        for (;;) {
            size_t comma = p.value.find(',', start);
            // Empty parts are kept: "," gives two empty strings. For the last part the length is
            // oversized, and substr cuts it to the end.
            out.push_back(p.value.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return out;
    }
    return def;
}

}  // namespace pangolin
