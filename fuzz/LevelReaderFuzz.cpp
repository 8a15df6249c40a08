// The level reader: a level asset file, read whole and head-only, as the catalogue reads it.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "fuzz/FuzzFiles.h"
#include "game/LevelAssets.h"
#include "platform/log/Log.h"

// Writes the input as a level file in a scratch folder, reads the folder once per depth, and turns
// each resulting level back into JSON text, completing partial ones first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A function-local static is initialised once per process, so the log level is set on the
    // first input only.
    static const bool quiet = [] {
        tu::Log::SetLevel(tu::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    std::filesystem::path folder = fuzz::Scratch() / "levels";
    std::filesystem::create_directories(folder);
    fuzz::WriteInput("levels/Level1.json", data, size);
    for (auto depth : {LevelAssets::Depth::Heads, LevelAssets::Depth::Whole}) {
        LevelAssets::Catalogue c = LevelAssets::ReadFolder(folder, depth);
        for (LoadedLevel& l : c.loadedLevels) {
            if (l.partial) LevelAssets::Complete(l);
            (void)LevelAssets::ToJson(l).dump();
        }
        for (const Level& l : c.levels) (void)LevelAssets::ToJson(l).dump();
    }
    return 0;
}
