#pragma once
// The JSON form shared by the three owned-item records: {"<field>":[id, id, ...]}, compact.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace owned_list_json {

inline std::string Write(const char* field, const std::vector<int>& ids) {
    nlohmann::json j = nlohmann::json::object();
    j[field] = ids;
    return j.dump();
}

// Nothing unless the text is an object whose `field` is a list. Entries that are not 32-bit integers
// are dropped and counted: one bad entry should not cost the player every other skin.
inline std::optional<std::vector<int>> Read(const char* field, std::string_view text, int* skipped) {
    if (skipped) *skipped = 0;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto it = j.find(field);
    if (it == j.end() || !it->is_array()) return std::nullopt;
    std::vector<int> ids;
    ids.reserve(it->size());
    for (const auto& e : *it) {
        bool ok = false;
        if (e.is_number_integer() && !e.is_number_unsigned()) {
            auto v = e.get<std::int64_t>();
            ok = v >= INT32_MIN && v <= INT32_MAX;
            if (ok) ids.push_back(static_cast<int>(v));
        } else if (e.is_number_unsigned()) {
            auto v = e.get<std::uint64_t>();
            ok = v <= INT32_MAX;
            if (ok) ids.push_back(static_cast<int>(v));
        }
        if (!ok && skipped) ++*skipped;
    }
    return ids;
}

}  // namespace owned_list_json
