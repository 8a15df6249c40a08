#include "app/Automation.h"

#include <iostream>

namespace tu {

void Automation::Register(const std::string& name, Handler handler) {
    mHandlers[name] = std::move(handler);
}

std::string Automation::HandleLine(std::string_view line) {
    nlohmann::json answer;
    nlohmann::json command = nlohmann::json::parse(line, nullptr, false);
    if (command.is_discarded() || !command.is_object()) {
        answer = Error("not a JSON object");
    } else if (!command.contains("cmd") || !command["cmd"].is_string()) {
        answer = Error("missing \"cmd\"");
    } else {
        const std::string name = command["cmd"].get<std::string>();
        if (name == "quit") {
            mQuit = true;
            answer = {{"ok", true}};
        } else if (auto it = mHandlers.find(name); it == mHandlers.end()) {
            answer = Error("unknown command " + name);
        } else {
            try {
                answer = it->second(command);
                if (!answer.is_object()) answer = {{"ok", true}, {"result", answer}};
                if (!answer.contains("ok")) answer["ok"] = true;
            } catch (const nlohmann::json::exception& e) {
                answer = Error(std::string("bad arguments for ") + name + ": " + e.what());
            } catch (const std::exception& e) {
                answer = Error(name + " failed: " + e.what());
            }
        }
    }
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Automation::Run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!mQuit && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << HandleLine(line) << '\n' << std::flush;
    }
}

}  // namespace tu
