#pragma once
// The parameter bag of a report: at most four strings, four integers and four doubles, kept in the
// order they were first set, plus free custom text. Calls chain: Params::New().Set("a", 1).Set("b", "x").
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pangolin {

class Params {
public:
    static constexpr size_t kMaxEntries = 4;

    static Params New() { return Params(); }

    // A set while that map already holds four entries changes nothing and logs an error, even for a
    // key already present; otherwise the value is stored (replacing an earlier value of the key).
    Params& Set(const std::string& key, const std::string& value);
    Params& Set(const std::string& key, const char* value) {
        return Set(key, std::string(value ? value : ""));
    }
    Params& Set(const std::string& key, std::int32_t value);
    Params& Set(const std::string& key, double value);

    std::vector<std::pair<std::string, std::string>> stringVals;
    std::vector<std::pair<std::string, std::int32_t>> intVals;
    std::vector<std::pair<std::string, double>> doubleVals;
    std::string customData;
};

}  // namespace pangolin
