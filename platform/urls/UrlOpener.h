#pragma once
// Opens web and store links in the system's handler. Only http, https and market links get through, checked
// strictly, and they are started with fork and exec (the link is one argument, no shell ever sees it).
// The launcher is swappable so tests see exactly what would run without starting a browser.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tu {

class UrlOpener {
public:
    // Runs argv (argv[0] is the program). True when the program was started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    static constexpr size_t kMaxLength = 2048;

    explicit UrlOpener(Launcher launcher = SpawnDetached, std::string program = "xdg-open");

    // Refuses (with a log line) anything IsAllowed rejects; true when the link was handed on.
    bool Open(std::string_view url);

    void SetLauncher(Launcher launcher) { mLauncher = std::move(launcher); }

    // http, https or market, "//" and a host, only characters a URL may hold, %-escapes well formed,
    // at most kMaxLength bytes. `why` gets the reason for a refusal.
    static bool IsAllowed(std::string_view url, std::string* why = nullptr);

    // Starts the program detached from the game (new session, stdin from /dev/null, none of the game's
    // files or sockets) and returns once exec has succeeded or failed; the program is never our zombie.
    static bool SpawnDetached(const std::vector<std::string>& argv);

    // The game's shared opener.
    static UrlOpener& Global();

private:
    Launcher mLauncher;
    std::string mProgram;
};

}  // namespace tu
