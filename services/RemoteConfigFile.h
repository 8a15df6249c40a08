#pragma once
// A remote configuration from a local file (--remote-config FILE), so a maker can try any
// configuration without a server. The file has the service's ConfigResponse shape:
//   {"tag": "...", "data": {"keys": ["k", ...], "values": ["v", ...]}}
// Keys and values are texts, as the service sends them, and the two lists have the same length.
//
// Load it after the analytics client has put its own (saved or fetched) configuration in place and
// before the game scene is created, so the file's values win and every reader sees them.
#include <cstddef>
#include <filesystem>
#include <string>

class RemoteConfigFile {
public:
    // Files beyond this size are refused rather than read into memory.
    static constexpr std::size_t kMaxBytes = 1 << 20;

    struct Result {
        bool ok = false;
        std::string error;  // names the file and what is wrong with it
        std::string tag;    // "NO_TAG" when the file has none
        std::size_t keys = 0;
        std::string configResponse;  // the validated text, as RemoteConfig::Init reads it
    };

    // Reads and checks the file; changes nothing.
    static Result Read(const std::filesystem::path& file);
    // Reads, checks and applies the file to the remote configuration. A missing or malformed file
    // logs one error naming it and applies nothing, so the game starts on its defaults.
    static bool Load(const std::filesystem::path& file);
};
