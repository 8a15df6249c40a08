/*
 * Turns the JSON text of an impression into an ImpressionRevenueData and back. One table pairs
 * each JSON key with the string member it fills, and both directions walk that table, so a string
 * field added there is read and written alike. ad_revenue is the one number and is handled apart.
 */
#include "ads/ImpressionRevenueData.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace {

using nlohmann::json;

struct StringField {
    const char* name;
    std::string Ilrd::*member;
};
constexpr StringField kStrings[] = {
    {"network_type", &Ilrd::network_type},
    {"line_item_id", &Ilrd::line_item_id},
    {"precision", &Ilrd::precision},
    {"impression_id", &Ilrd::impression_id},
    {"placement_type", &Ilrd::placement_type},
    {"placement_name", &Ilrd::placement_name},
    {"network_placement_id", &Ilrd::network_placement_id},
    {"currency_type", &Ilrd::currency_type},
    {"line_item_name", &Ilrd::line_item_name},
    {"country", &Ilrd::country},
    {"network_name", &Ilrd::network_name},
};

// Returns false only for a value of the wrong type. An absent or null key returns true and leaves
// out untouched, which is how the defaults survive.
bool ReadString(const json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<ImpressionRevenueData> ImpressionRevenueData::Parse(const std::string& text) {
    // The false argument turns exceptions off: broken text comes back as a discarded value, which
    // the check below catches.
    json j = json::parse(text, nullptr, false);
    auto bad = [&](const std::string& why) -> std::optional<ImpressionRevenueData> {
        tu::Log::Error("ImpressionRevenueData: ", why, "; the impression is not forwarded");
        return std::nullopt;
    };
    if (j.is_discarded() || !j.is_object()) return bad("not a JSON object");
    ImpressionRevenueData d;
    if (!ReadString(j, "placementName", d.placementName)) return bad("placementName is not a string");
    auto ilrd = j.find("ilrd");
    // A record without an ilrd is still valid and carries a revenue of 0.0.
    if (ilrd == j.end() || ilrd->is_null()) return d;
    if (!ilrd->is_object()) return bad("ilrd is not an object");
    for (const StringField& f : kStrings)
        if (!ReadString(*ilrd, f.name, d.ilrd.*f.member))
            return bad(std::string(f.name) + " is not a string");
    auto rev = ilrd->find("ad_revenue");
    if (rev != ilrd->end() && !rev->is_null()) {
        if (!rev->is_number() || !std::isfinite(rev->get<double>())) return bad("ad_revenue is not a number");
        d.ilrd.ad_revenue = rev->get<double>();
    }
    return d;
}

std::string ImpressionRevenueData::ToJson() const {
    json ilrdJson = json::object();
    // Empty strings are written too, so a missing country comes back as "" and not as an absent
    // key.
    for (const StringField& f : kStrings) ilrdJson[f.name] = ilrd.*f.member;
    ilrdJson["ad_revenue"] = ilrd.ad_revenue;
    return json{{"placementName", placementName}, {"ilrd", ilrdJson}}.dump();
}
