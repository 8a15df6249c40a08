#pragma once
// The automation interface: one JSON command per line in, one JSON object per line out. Bots, tests
// and tools drive the headless game through it. Every answer carries "ok"; a bad or failing command
// answers {"ok": false, "error": "..."} and the game goes on.
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tu {

class Automation {
public:
    using Handler = std::function<nlohmann::json(const nlohmann::json& command)>;

    // Handlers answer with an object; "ok": true is added when they leave it out. They may throw
    // nlohmann::json errors for missing or mistyped fields: that becomes an error answer.
    void Register(const std::string& name, Handler handler);
    std::string HandleLine(std::string_view line);
    // Reads commands until "quit" or the end of input.
    void Run(std::istream& in, std::ostream& out);
    bool quitRequested() const { return mQuit; }

    static nlohmann::json Error(std::string message) {
        return {{"ok", false}, {"error", std::move(message)}};
    }

private:
    std::map<std::string, Handler, std::less<>> mHandlers;
    bool mQuit = false;
};

}  // namespace tu
