/*
 * Turns report records into the JSON text that is queued and sent. ToJsonText makes an object,
 * lets Base write the fields shared by all records, then lets the Fields overload for the record's
 * type add its own, and dumps the result. The key strings are the wire names, so renaming a C++
 * member must not change them. No state is kept between calls.
 */
#include "analytics/Records.h"

#include "analytics/JsonText.h"
#include "platform/log/FloatText.h"

namespace pangolin {
namespace {

using json::Json;

// A float goes out as the shortest decimal that reads back as the same float: 59.9f is sent as 59.9,
// not as the double 59.900001525878906 it widens to. The double nearest that decimal is what the
// JSON writer then prints (it writes doubles in their shortest form).
double Wire(float value) {
    return tu::ShortestDecimal(value);
}

void Base(Json& j, const BaseData& b) {
    j["platform"] = b.platform;
    j["idfa"] = b.idfa;
    j["idfv"] = b.idfv;
    j["bundle"] = b.bundle;
    j["lang"] = b.lang;
    j["app_version"] = b.app_version;
    j["build_number"] = b.build_number;
    j["os_version"] = b.os_version;
    j["sdk_version"] = b.sdk_version;
    j["ad_sdk_version"] = b.ad_sdk_version;
    j["device_model"] = b.device_model;
    j["user_tag"] = b.user_tag;
    j["create_date"] = b.create_date;
    j["session_id"] = b.session_id;
    j["real_session_id"] = b.real_session_id;
    j["real_time_since_start_up"] = Wire(b.real_time_since_start_up);
    j["timezone_offset"] = b.timezone_offset;
    j["user_id"] = b.user_id;
    j["consent_status"] = b.consent_status;
    j["order"] = b.order;
    j["mirror_data"] = b.mirror_data;
    j["attributionId"] = b.attributionId;
}

void Fields(Json& j, const EventData& e) {
    j["type"] = e.type;
    j["level"] = e.level;
    // The slots count from 0 here but from 1 in the text: slot 0 becomes key_string1 and
    // value_string1. Unused slots are written too, so an event has the same keys however many
    // parameters were set.
    for (size_t i = 0; i < 4; ++i) {
        std::string n = std::to_string(i + 1);
        j["key_string" + n] = e.key_string[i];
        j["value_string" + n] = e.value_string[i];
    }
    for (size_t i = 0; i < 4; ++i) {
        std::string n = std::to_string(i + 1);
        j["key_int" + n] = e.key_int[i];
        j["value_int" + n] = e.value_int[i];
    }
    for (size_t i = 0; i < 4; ++i) {
        std::string n = std::to_string(i + 1);
        j["key_double" + n] = e.key_double[i];
        j["value_double" + n] = e.value_double[i];
    }
    j["custom_data"] = e.custom_data;
}

void Fields(Json& j, const TransactionData& t) {
    j["type"] = t.type;
    j["amount"] = t.amount;
    j["final_amount"] = t.final_amount;
    j["source"] = t.source;
    j["level"] = t.level;
}

void Fields(Json& j, const SessionData& s) {
    j["start_time"] = s.start_time;
    j["end_time"] = s.end_time;
}

void Fields(Json& j, const MonitoringData& m) {
    Json fps = Json::array();
    // Each sample goes through Wire, or the array would carry the long widened decimals.
    for (float f : m.fpsLogs) fps.push_back(Wire(f));
    j["fpsLogs"] = std::move(fps);
    j["currentLevelLog"] = m.currentLevelLog;
    j["systemMemory"] = m.systemMemory;
}

void Fields(Json& j, const AdRevenueRequest& a) {
    // Stored as a string: JSON text inside it is escaped, not nested as an object.
    j["mediationRevenueData"] = a.mediationRevenueData;
    j["secondaryRevenueData"] = a.secondaryRevenueData;
}

void Fields(Json& j, const GDPRRequest& g) {
    j["gdpr_ad_consent"] = g.gdpr_ad_consent;
    j["gdpr_analytics_consent"] = g.gdpr_analytics_consent;
    j["gdpr_privacy_consent"] = g.gdpr_privacy_consent;
}

void Fields(Json& j, const OpenData& o) {
    j["is_old_user"] = o.is_old_user;
    j["gdpr_supported"] = o.gdpr_supported;
    j["hash"] = o.hash;
}

}  // namespace

std::string ToJsonText(const ReportRecord& record) {
    // The lambda is instantiated for each type in the variant, and overload resolution picks the
    // matching Fields. A type added to ReportRecord therefore needs a Fields overload of its own.
    return std::visit(
        [](const auto& r) {
            Json j = Json::object();
            Base(j, r);
            Fields(j, r);
            return json::Dump(j);
        },
        record);
}

// OpenData is not one of ReportRecord's alternatives, so it needs this separate overload with the
// same steps.
std::string ToJsonText(const OpenData& record) {
    Json j = Json::object();
    Base(j, record);
    Fields(j, record);
    return json::Dump(j);
}

}  // namespace pangolin
