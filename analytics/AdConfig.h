#pragma once
// The ad configuration the open answer carries for the ad client: whether ad life-cycle reports are
// sent, and named list parameters such as "retry_periods".
#include <string>
#include <vector>

namespace pangolin {

struct AdParameter {
    std::string key;
    std::string value;
};

struct AdConfigData {
    bool ad_callback_logs = false;
    std::vector<AdParameter> parameters;
};

class AdConfig {
public:
    static void Init(const AdConfigData& data);
    static const AdConfigData& Get();
    static bool AdCallbackLogs() { return Get().ad_callback_logs; }
    // The value of the parameter named `key`, split at every ","; `def` when there is none.
    static std::vector<std::string> GetList(const std::string& key, const std::vector<std::string>& def);
};

}  // namespace pangolin
