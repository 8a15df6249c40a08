#pragma once
// JSON helpers shared by the client's records: reading never throws and writing never fails.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pangolin::json {

using Json = nlohmann::ordered_json;  // records keep their field order on the wire

// Serialises compactly. Text that is not valid UTF-8 is replaced rather than thrown over.
inline std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Parses without exceptions; a discarded value when the text is not JSON.
inline Json Parse(std::string_view text) {
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

// Reads a field of an object when it has the expected type, else keeps `fallback`.
inline std::string String(const Json& o, const char* key, std::string fallback = {}) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}
inline bool Bool(const Json& o, const char* key, bool fallback = false) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
template <class Number>
Number Num(const Json& o, const char* key, Number fallback = 0) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return fallback;
    if constexpr (std::is_integral_v<Number>) {
        if (it->is_number_float()) return fallback;
        if (it->is_number_unsigned()) {
            auto u = it->get<std::uint64_t>();
            return u > std::uint64_t(std::numeric_limits<Number>::max()) ? fallback : Number(u);
        }
        auto v = it->get<std::int64_t>();
        return v < std::int64_t(std::numeric_limits<Number>::min()) ||
                       v > std::int64_t(std::numeric_limits<Number>::max())
                   ? fallback
                   : Number(v);
    } else {
        return it->get<Number>();
    }
}

}  // namespace pangolin::json
