#pragma once
// The automation interface: one JSON command per line in, one JSON object per line out. Bots, tests
// and tools drive the headless game through it. Every answer carries "ok"; a bad or failing command
// answers {"ok": false, "error": "..."} and the game goes on.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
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
    // The same from a file descriptor (standard input), checking `stop` at least every 100 ms while
    // waiting, so a signal ends the run even when no line comes.
    void Run(int fd, std::ostream& out, const std::function<bool()>& stop);
    bool quitRequested() const { return mQuit; }

    static nlohmann::json Error(std::string message) {
        return {{"ok", false}, {"error", std::move(message)}};
    }

    // Checked numeric fields for handlers: a missing field, a non-number or a value outside [lo, hi]
    // throws BadArgument, which becomes an error answer naming the field. Int also refuses fractions.
    struct BadArgument : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    static std::int64_t Int(const nlohmann::json& command, const char* key, std::int64_t lo, std::int64_t hi);
    static std::int64_t Int(const nlohmann::json& command, const char* key, std::int64_t lo, std::int64_t hi,
                            std::int64_t fallback);
    static double Number(const nlohmann::json& command, const char* key, double lo, double hi);

private:
    std::map<std::string, Handler, std::less<>> mHandlers;
    bool mQuit = false;
};

}  // namespace tu
