// The save loader: the player's preferences file, loaded as at start-up (and salvaged when damaged).
#include <cstdint>

#include "fuzz/FuzzFiles.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"

// Rebuilds a profile folder around the input, opens a store on it, then reads a few keys as each
// type and serialises the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        tu::Log::SetLevel(tu::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    std::filesystem::path profile = fuzz::Scratch() / "profile";
    // The folder outlives a call, so it is emptied first; files left by one input could change how
    // the next loads.
    std::filesystem::remove_all(profile);
    std::filesystem::create_directories(profile);
    fuzz::WriteInput("profile/preferences.json", data, size);
    tu::PreferenceStore store(profile);
    for (const char* key : {"LastLevel", "COIN", "LANGUAGE", "ROPE_LIST"}) {
        (void)store.GetInt(key);
        (void)store.GetFloat(key);
        (void)store.GetString(key);
    }
    (void)store.Serialize();
    return 0;
}
