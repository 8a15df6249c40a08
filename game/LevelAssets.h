#pragma once
// Level asset files: one JSON object per level, either a snapshot ("Rods", "Ropes") or an animated
// level ("StickDatas", "ActionDatas"). Reading validates everything at the boundary: a bad file is
// logged with its path and yields nothing, never a half-filled level. See game/README.md.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/Level.h"
#include "game/LoadedLevel.h"

struct LevelAssets {
    struct Catalogue {
        std::vector<LoadedLevel> loadedLevels;
        std::vector<Level> levels;
    };

    // What a file of a level folder holds, told by its top-level keys alone (in any order): a snapshot
    // ("Rods" or "Ropes"), an animated level ("StickDatas"), the level tool's recipes or report
    // ({"levels": [...]}, never a level), or nothing the game knows.
    enum class FileKind { Snapshot, Animated, LevelToolFile, Unknown };
    static FileKind KindOf(const nlohmann::json& j);

    static nlohmann::json ToJson(const LoadedLevel& level);
    static nlohmann::json ToJson(const Level& level);
    // `where` names the source in log lines. `name` becomes the level's asset name.
    static std::optional<LoadedLevel> LoadedLevelFromJson(const nlohmann::json& j, const std::string& name,
                                                          const std::string& where);
    static std::optional<Level> LevelFromJson(const nlohmann::json& j, const std::string& name,
                                              const std::string& where);

    // How much of each snapshot a folder read takes: everything, or all but the ropes (the particle
    // arrays, nearly all of a file), which the game reads only when it builds that level.
    enum class Depth { Whole, Heads };
    // Reads every *.json of a folder (not recursive); the file stem is the asset name. A file is told
    // by its keys, in whatever order it lists them; the level tool's recipes and report are skipped.
    // Snapshot levels come back sorted by level id, so position k holds id k in a complete set. With
    // Heads they are partial entries, completed with Complete() when a level is built; bad ropes (or
    // rods that name them) then show only at that point.
    static Catalogue ReadFolder(const std::filesystem::path& folder, Depth depth = Depth::Whole);
    // Reads the rest of a partial entry from its file. False (logged) when the file does not read; the
    // entry's catalogue fields, which the game may have changed, are kept either way.
    static bool Complete(LoadedLevel& level);
    static std::optional<LoadedLevel> ReadLoadedLevel(const std::filesystem::path& file);
    static std::optional<Level> ReadLevel(const std::filesystem::path& file);
    // The text level files are stored in: one line, every number a float at its shortest text that
    // reads back to the same 32-bit float (the reader keeps nothing wider), integers as they are.
    // Indented doubles made the shipped set three times its size.
    static std::string CompactText(const nlohmann::json& j);
    // Atomic writes (temporary file and rename) of CompactText; false with a log line on failure.
    static bool Write(const LoadedLevel& level, const std::filesystem::path& file);
    static bool Write(const Level& level, const std::filesystem::path& file);
};
