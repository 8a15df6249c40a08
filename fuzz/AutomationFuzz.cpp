// The automation command parser: one line in, one JSON answer out, with handlers that read their
// fields the way the game's commands do (checked numbers, typed fields).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Automation.h"

using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tu::Automation* automation = [] {
        auto* a = new tu::Automation;
        a->Register("advance", [](const json& c) {
            return json{{"time", tu::Automation::Number(c, "seconds", 0, 3600)}};
        });
        a->Register("tap_rod", [](const json& c) {
            return json{{"rod", tu::Automation::Int(c, "rod", 0, 1000)}};
        });
        a->Register("events", [](const json& c) {
            return json{{"next", tu::Automation::Int(c, "since", 0, std::int64_t(1) << 40, 0)}};
        });
        a->Register("pointer", [](const json& c) {
            std::string phase = c.at("phase").get<std::string>();
            float x = float(tu::Automation::Number(c, "x", -1e6, 1e6));
            float y = float(tu::Automation::Number(c, "y", -1e6, 1e6));
            return json{{"phase", phase}, {"x", x}, {"y", y}};
        });
        a->Register("focus", [](const json& c) { return json{{"focused", c.at("focused").get<bool>()}}; });
        a->Register("click", [](const json& c) { return json{{"name", c.at("name").get<std::string>()}}; });
        return a;
    }();
    std::string answer = automation->HandleLine(std::string_view(reinterpret_cast<const char*>(data), size));
    // Every answer is one JSON object with "ok".
    json j = json::parse(answer, nullptr, false);
    if (!j.is_object() || !j.contains("ok")) __builtin_trap();
    return 0;
}
