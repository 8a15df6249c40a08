/*
 * Turns the open answer into JSON text and back. The same form serves the service's reply and the
 * cached copy, so a field written under one name here must be read under that name there. Reading
 * is lenient inside the object: a missing or mistyped field falls back to its default, and only
 * text that is no JSON object is refused as a whole.
 */
#include "analytics/OpenResponse.h"

#include "analytics/JsonText.h"

namespace pangolin {

using json::Json;

std::string OpenResponse::ToJsonText() const {
    Json j = Json::object();
    j["user_id"] = user_id;
    j["consent_required"] = consent_required;
    j["gdpr_body_text"] = gdpr_body_text;
    j["consent_status"] = consent_status;
    j["gdpr_option_1"] = gdpr_option_1;
    j["gdpr_option_2"] = gdpr_option_2;
    j["gdpr_option_3"] = gdpr_option_3;
    j["gdpr_option_1_data"] = gdpr_option_1_data;
    j["gdpr_option_2_data"] = gdpr_option_2_data;
    j["gdpr_option_3_data"] = gdpr_option_3_data;
    // Stored as a string, so the configuration's own JSON is escaped inside this one and needs a
    // second parse.
    j["remote_config_json"] = remote_config_json;
    Json params = Json::array();
    // In the JSON library a braced list of pairs that each start with a string becomes an object,
    // so each entry is {"key": ..., "value": ...}.
    for (const auto& p : ad_config.parameters) params.push_back({{"key", p.key}, {"value", p.value}});
    j["ad_config"] = {{"ad_callback_logs", ad_config.ad_callback_logs}, {"parameters", std::move(params)}};
    j["internal_config"] = {{"monitoring_enabled", internal_config.monitoring_enabled},
                            {"crash_log_enabled", internal_config.crash_log_enabled},
                            {"low_memory_logging_enabled", internal_config.low_memory_logging_enabled},
                            {"min_app_version", internal_config.min_app_version},
                            {"focus_interval", internal_config.focus_interval}};
    Json mirror = Json::array();
    for (const auto& m : mirror_data) mirror.push_back({{"key", m.key}, {"value", m.value}});
    j["mirror_data"] = std::move(mirror);
    // Must survive the round trip: the next open request sends the cached hash back to the
    // service.
    j["hash"] = hash;
    return json::Dump(j);
}

std::optional<OpenResponse> OpenResponse::FromJsonText(std::string_view text, std::string* error) {
    Json j = json::Parse(text);
    // A failed parse yields a discarded value, which is no object either, so this one test covers
    // both cases; "[1]" is reported as "not a JSON object".
    if (!j.is_object()) {
        if (error) *error = j.is_discarded() ? "not JSON" : "not a JSON object";
        return std::nullopt;
    }
    OpenResponse r;
    r.user_id = json::String(j, "user_id");
    // Only a real JSON boolean counts: the number 1 here reads as false.
    r.consent_required = json::Bool(j, "consent_required");
    r.gdpr_body_text = json::String(j, "gdpr_body_text");
    r.consent_status = json::Bool(j, "consent_status");
    r.gdpr_option_1 = json::String(j, "gdpr_option_1");
    r.gdpr_option_2 = json::String(j, "gdpr_option_2");
    r.gdpr_option_3 = json::String(j, "gdpr_option_3");
    // Looks before indexing, because operator[] on a mutable object would insert the missing key;
    // an absent record becomes null, a present one is copied whatever its type.
    auto detail = [&](const char* key) { return j.contains(key) ? j[key] : Json(); };
    r.gdpr_option_1_data = detail("gdpr_option_1_data");
    r.gdpr_option_2_data = detail("gdpr_option_2_data");
    r.gdpr_option_3_data = detail("gdpr_option_3_data");
    r.remote_config_json = json::String(j, "remote_config_json");
    if (auto ad = j.find("ad_config"); ad != j.end() && ad->is_object()) {
        r.ad_config.ad_callback_logs = json::Bool(*ad, "ad_callback_logs");
        if (auto ps = ad->find("parameters"); ps != ad->end() && ps->is_array())
            for (const auto& p : *ps)
                if (p.is_object())
                    r.ad_config.parameters.push_back({json::String(p, "key"), json::String(p, "value")});
    }
    if (auto ic = j.find("internal_config"); ic != j.end() && ic->is_object()) {
        r.internal_config.monitoring_enabled = json::Bool(*ic, "monitoring_enabled");
        r.internal_config.crash_log_enabled = json::Bool(*ic, "crash_log_enabled");
        r.internal_config.low_memory_logging_enabled = json::Bool(*ic, "low_memory_logging_enabled");
        r.internal_config.min_app_version = json::String(*ic, "min_app_version");
        // Whole numbers are accepted too, so 30 reads as 30.0 seconds.
        r.internal_config.focus_interval = json::Num<float>(*ic, "focus_interval", 0.f);
    }
    if (auto md = j.find("mirror_data"); md != j.end() && md->is_array())
        for (const auto& m : *md)
            if (m.is_object()) r.mirror_data.push_back({json::String(m, "key"), json::String(m, "value")});
    r.hash = json::String(j, "hash");
    return r;
}

}  // namespace pangolin
