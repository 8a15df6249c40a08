/*
 * Turns the argument list into a ParseResult in one pass from left to right. A flag that takes a
 * value consumes the argument after it, a repeated flag overwrites its earlier value, and the
 * first bad argument ends the scan with ok false and a message. Flags that exclude each other are
 * compared after the loop, since they may come in either order. Whether a path exists is not
 * checked here.
 */
#include "app/Options.h"

#include <charconv>

namespace tu {

namespace {
// Succeeds only when the whole string is the number: "60" passes, while "60s", an empty string, a
// leading space or plus sign, and a value too large for T all fail.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// "540x960" splits at index 3 into "540" and "960". For "540x" the second part is empty and for
// "1x2x3" it is "2x3", so both fail. On false, w and h may already have been changed.
bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    return x != std::string::npos && ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h) &&
           w > 0 && h > 0 && w <= 8192 && h <= 8192;
}
}  // namespace

const char* Usage() {
    return "usage: twistup [options]\n"
           "  --headless              no window and no GL; the same game loop\n"
           "  --automation            read JSON commands on stdin, answer on stdout (a window adds "
           "screenshots)\n"
           "  --profile DIR           keep the player's files in DIR\n"
           "  --frames N              run N frames, then quit\n"
           "  --screenshot PATH       save the first rendered frame as PNG\n"
           "  --seed N                seed the game's random source\n"
           "  --remote-config FILE    start with this remote configuration\n"
           "  --size WxH              window size (default 540x960)\n"
           "  --assets DIR            game data (levels, phrases) from DIR\n"
           "  --replay FILE           play a saved replay back; exit 0 when it ends in the same state\n"
           "  --help                  this text\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    auto fail = [&](std::string why) {
        r.ok = false;
        r.error = std::move(why);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the value, so the loop's own ++i then moves past it; at the end of the list
        // it returns false and leaves i alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            r.options.headless = true;
        } else if (a == "--automation") {
            r.options.automation = true;
        } else if (a == "--help" || a == "-h") {
            // Scanning goes on, so a later bad argument can leave help set and ok false together;
            // main looks at help first.
            r.help = true;
        } else if (a == "--profile") {
            if (!value(v) || v.empty()) return fail("--profile needs a folder");
            r.options.profileDir = v;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a count of 0 or more");
            r.options.frames = n;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            r.options.screenshotPath = v;
        } else if (a == "--seed") {
            uint64_t n = 0;
            // The unsigned target makes from_chars refuse a minus sign, so "-1" fails instead of
            // wrapping round to a huge seed.
            if (!value(v) || !ParseNumber(v, n)) return fail("--seed needs a whole number");
            r.options.seed = n;
        } else if (a == "--remote-config") {
            if (!value(v) || v.empty()) return fail("--remote-config needs a file");
            r.options.remoteConfigPath = v;
        } else if (a == "--assets") {
            if (!value(v) || v.empty()) return fail("--assets needs a folder");
            r.options.assetsDir = v;
        } else if (a == "--replay") {
            if (!value(v) || v.empty()) return fail("--replay needs a replay file");
            r.options.replayPath = v;
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, r.options.width, r.options.height))
                return fail("--size needs WxH");
        } else {
            return fail("unknown option " + a);
        }
    }
    if (r.options.headless && !r.options.screenshotPath.empty()) return fail("--screenshot needs a window");
    if (!r.options.replayPath.empty() && r.options.automation)
        return fail("--replay plays on its own, without --automation");
    return r;
}

}  // namespace tu
