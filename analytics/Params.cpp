/*
 * The three typed setters pass their own list to one shared template, so the limit and the
 * replacing of values work alike for strings, integers and doubles.
 */
#include "analytics/Params.h"

#include "platform/log/Log.h"

namespace pangolin {
namespace {

// A linear search is enough for so few entries, and a replaced value keeps its place in the list.
template <class V>
void Put(std::vector<std::pair<std::string, V>>& map, const std::string& key, V value, const char* what) {
    if (map.size() >= Params::kMaxEntries) {
        tu::Log::Error("You cannot set more than 4 ", what, " values for event parameters.");
        return;
    }
    for (auto& [k, v] : map)
        if (k == key) {
            v = std::move(value);
            return;
        }
    map.emplace_back(key, std::move(value));
}

}  // namespace

Params& Params::Set(const std::string& key, const std::string& value) {
    Put(stringVals, key, value, "string");
    return *this;
}
Params& Params::Set(const std::string& key, std::int32_t value) {
    Put(intVals, key, value, "int");
    return *this;
}
Params& Params::Set(const std::string& key, double value) {
    Put(doubleVals, key, value, "double");
    return *this;
}

}  // namespace pangolin
