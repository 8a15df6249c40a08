// twistup-devserver: the maker's analytics service, small enough to run beside the game.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/settings/MakerSettings.h"
#include "tools/devserver/DevServer.h"

namespace {

// Written by the signal handlers and polled by the main loop; volatile sig_atomic_t is the type a
// handler may portably write.
volatile std::sig_atomic_t gStop = 0;

void Usage() {
    std::fprintf(
        stderr,
        "usage: twistup-devserver --config FILE [--reports FILE] [--port N] [--bind ADDR]\n"
        "                         [--consent] [--min-app-version V] [--monitoring] [--ad-logs]\n"
        "                         [--date YYYY-MM-DD[THH:MM:SS]] [--time-fault no-date|malformed|error]\n"
        "The game id and secret come from the same settings as the game's\n"
        "($XDG_CONFIG_HOME/twistup/settings.json, TWISTUP_GAME_ID, TWISTUP_GAME_SECRET);\n"
        "they are never taken from the command line, where other users could read them.\n");
}

}  // namespace

// Exit codes: 0 after a signal or --help, 1 when the server cannot start, 2 for bad arguments.
int main(int argc, char** argv) {
    tu::devserver::DevServerOptions o;
    o.reportsFile = "reports.jsonl";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // For "--port 9000" it returns "9000"; with nothing left it ends the program.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--config")
            o.configFile = value();
        else if (a == "--reports")
            o.reportsFile = value();
        else if (a == "--port")
            o.port = std::atoi(value().c_str());
        else if (a == "--bind")
            o.bindAddress = value();
        else if (a == "--consent")
            o.consentRequired = true;
        else if (a == "--min-app-version")
            o.minAppVersion = value();
        else if (a == "--monitoring")
            o.monitoringEnabled = true;
        else if (a == "--ad-logs")
            o.adCallbackLogs = true;
        else if (a == "--date") {
            o.fixedTime = tu::devserver::ParseServedDate(value());
            // Must be caught here: an unset fixedTime means the machine's clock, so a mistyped
            // date would otherwise be served as today.
            if (!o.fixedTime) {
                std::fprintf(stderr,
                             "twistup-devserver: --date wants YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS (UTC)\n");
                return 2;
            }
        } else if (a == "--time-fault") {
            auto fault = tu::devserver::ParseTimeFault(value());
            if (!fault) {
                std::fprintf(stderr, "twistup-devserver: --time-fault wants no-date, malformed or error\n");
                return 2;
            }
            o.timeFault = *fault;
        } else {
            Usage();
            return a == "--help" ? 0 : 2;
        }
    }
    if (o.configFile.empty()) {
        Usage();
        return 2;
    }
    tu::settings::MakerSettings settings = tu::settings::LoadMakerSettings();
    o.gameId = settings.gameId;
    o.gameSecret = settings.gameSecret;
    if (o.gameSecret.empty())
        std::fprintf(stderr,
                     "warning: no game secret is set; only requests signed with an empty secret pass\n");

    // The server works on its own copy of the options; o stays usable for the messages below.
    tu::devserver::DevServer server(o);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "twistup-devserver: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, [](int) { gStop = 1; });
    std::signal(SIGTERM, [](int) { gStop = 1; });
    std::printf("twistup-devserver on %s (game id %s), config %s, reports to %s\n", server.Url().c_str(),
                o.gameId.empty() ? "(none)" : o.gameId.c_str(), o.configFile.c_str(),
                o.reportsFile.empty() ? "(nowhere)" : o.reportsFile.c_str());
    std::printf("run the game with TWISTUP_ANALYTICS_HOST=%s\n", server.Url().c_str());
    // Output to a pipe or file is buffered, so without the flush a script waiting for the address
    // might not see it.
    std::fflush(stdout);

    bool tty = ::isatty(STDOUT_FILENO);
    // Equals the generation of a fresh server, so no line appears until the first POST.
    std::uint64_t shown = 0;
    while (!gStop) {
        // Also bounds the reaction to a signal: the flag is looked at about four times a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (server.Generation() == shown) continue;
        // Read before the counts. A request landing between the two calls may already be in this
        // line and causes one more redraw; in the reverse order it could be missed until the next
        // request.
        shown = server.Generation();
        auto c = server.Counts();
        std::string line = "reports " + std::to_string(c.reports) + "  opens " + std::to_string(c.opens) +
                           "  bad signatures " + std::to_string(c.rejected) + "  |";
        // Drops the four characters of "/v2/", so "/v2/event" shows as "event". The map is sorted,
        // which keeps the entries in a steady order.
        for (const auto& [path, n] : c.byPath) line += " " + path.substr(4) + " " + std::to_string(n);
        // On a terminal the line is redrawn in place, and the escape code clears what a longer one
        // left behind. Elsewhere each change gets a line of its own.
        std::printf(tty ? "\r%s\033[K" : "%s\n", line.c_str());
        std::fflush(stdout);
    }
    std::printf("\n");
    server.Stop();
    return 0;
}
