#pragma once
// The revenue of one ad impression, as the mediation plug-in reports it (its JSON text, by field name).
#include <optional>
#include <string>

struct Ilrd {
    std::string network_type;
    std::string line_item_id;
    std::string precision;
    std::string impression_id;
    double ad_revenue = 0.0;
    std::string placement_type;
    std::string placement_name;
    std::string network_placement_id;
    std::string currency_type;
    std::string line_item_name;
    std::string country;
    std::string network_name;
};

struct ImpressionRevenueData {
    std::string placementName;
    Ilrd ilrd;

    // Missing fields keep their empty values. Text that is not a JSON object, or a field of the wrong
    // type, is logged and gives nothing, so no made-up revenue is ever forwarded.
    static std::optional<ImpressionRevenueData> Parse(const std::string& json);
    std::string ToJson() const;
};
