#pragma once
// The report records the client queues. Each serialises by field name, base fields first, in the
// order the service expects; every field is always written (empty text, 0 or false when unset).
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pangolin {

// The common part of every report. FillBaseData (PangolinCore) copies these at the moment the record
// is made.
struct BaseData {
    std::string platform = "android";
    std::string idfa;
    std::string idfv;
    std::string bundle;
    std::string lang;
    std::string app_version;
    std::string build_number;
    std::string os_version;
    std::string sdk_version;
    std::string ad_sdk_version;
    std::string device_model;
    std::string user_tag;
    std::int64_t create_date = 0;
    std::int64_t session_id = 0;
    std::int64_t real_session_id = 0;
    float real_time_since_start_up = 0;
    std::string timezone_offset;
    std::string user_id;
    std::string consent_status = "NotDetermined";
    std::int32_t order = 0;
    std::string mirror_data;
    std::string attributionId;
};

// A named event with up to four string, four integer and four double parameters.
struct EventData : BaseData {
    std::string type;
    std::int32_t level = 0;
    std::array<std::string, 4> key_string, value_string;  // key_string1..4 / value_string1..4
    std::array<std::string, 4> key_int;
    std::array<std::int32_t, 4> value_int{};
    std::array<std::string, 4> key_double;
    std::array<double, 4> value_double{};
    std::string custom_data;
};

// A change of a currency balance.
struct TransactionData : BaseData {
    std::string type;  // the currency
    std::int64_t amount = 0;
    std::int64_t final_amount = 0;
    std::string source;
    std::int32_t level = 0;
};

// One session, from focus gain to focus loss; its start time is its id.
struct SessionData : BaseData {
    std::int64_t start_time = 0;
    std::int64_t end_time = 0;
};

struct MonitoringData : BaseData {
    std::vector<float> fpsLogs;
    std::vector<std::int32_t> currentLevelLog;
    std::int32_t systemMemory = 0;  // megabytes
};

struct AdRevenueRequest : BaseData {
    std::string mediationRevenueData;  // the impression data as JSON text
    std::string secondaryRevenueData;
};

// The open request's record; `hash` names the cached answer so the service can reply "unchanged".
struct OpenData : BaseData {
    bool is_old_user = false;
    bool gdpr_supported = false;
    std::string hash;
};

struct GDPRRequest : BaseData {
    bool gdpr_ad_consent = true;
    bool gdpr_analytics_consent = true;
    bool gdpr_privacy_consent = true;
};

using ReportRecord =
    std::variant<EventData, TransactionData, SessionData, MonitoringData, AdRevenueRequest, GDPRRequest>;

// JSON text of a record, exactly as it travels in PangolinRequest::data.
std::string ToJsonText(const ReportRecord& record);
std::string ToJsonText(const OpenData& record);

}  // namespace pangolin
