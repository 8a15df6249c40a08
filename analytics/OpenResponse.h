#pragma once
// The open answer: who the player is to the service, whether consent must be asked, the remote and ad
// configurations, the client's own switches, and a hash naming this answer. The cached copy has the
// same form.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/AdConfig.h"

namespace pangolin {

struct InternalConfig {
    bool monitoring_enabled = false;
    bool crash_log_enabled = false;
    bool low_memory_logging_enabled = false;
    std::string min_app_version;
    float focus_interval = 0;  // seconds away after which a focus gain starts a new real session
};

struct MirrorData {
    std::string key;
    std::string value;
};

struct OpenResponse {
    std::string user_id;
    bool consent_required = false;
    std::string gdpr_body_text;
    bool consent_status = false;
    std::string gdpr_option_1, gdpr_option_2, gdpr_option_3;
    // Detail records of the consent options, kept as they came for the consent screen.
    nlohmann::ordered_json gdpr_option_1_data, gdpr_option_2_data, gdpr_option_3_data;
    std::string remote_config_json;  // a ConfigResponse as JSON text
    AdConfigData ad_config;
    InternalConfig internal_config;
    std::vector<MirrorData> mirror_data;
    std::string hash;

    std::string ToJsonText() const;
    // Empty (and `error` filled) when the text is not a JSON object; fields of the wrong type keep
    // their defaults.
    static std::optional<OpenResponse> FromJsonText(std::string_view text, std::string* error = nullptr);
};

}  // namespace pangolin
