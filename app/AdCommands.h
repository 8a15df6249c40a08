#pragma once
#include <nlohmann/json.hpp>

namespace tu {
class Automation;
}
class AdManager;

// What "state" reports under "ads".
nlohmann::json AdStateJson(const AdManager* ads);
void RegisterAdCommands(tu::Automation& automation);
