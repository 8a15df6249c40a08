#pragma once
// Command-line flags of the twistup executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tu {

struct Options {
    bool headless = false;
    bool automation = false;
    std::string profileDir;      // empty: the XDG data folder
    std::optional<long> frames;  // run this many frames, then quit
    std::string screenshotPath;  // PNG of the first rendered frame
    std::optional<uint64_t> seed;
    std::string remoteConfigPath;
    std::string assetsDir;   // empty: the installed data, else the source tree (FindAssetsDir)
    std::string replayPath;  // play this replay back instead of the game
    int width = 540, height = 960;
};

struct ParseResult {
    Options options;
    bool ok = true;
    bool help = false;
    std::string error;
};

ParseResult ParseOptions(const std::vector<std::string>& args);
const char* Usage();

}  // namespace tu
