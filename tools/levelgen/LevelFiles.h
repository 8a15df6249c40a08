#pragma once
// The shipped level files. A snapshot file carries, besides the level itself, its solution under
// "Solution" as a list of [fromRod, toRod] taps and, for a level built around knots, the rope pairs
// that must stay wound together until the solution undoes them under "Knots" (the game's reader
// ignores keys it does not know).
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/Level.h"
#include "game/LoadedLevel.h"
#include "tools/levelgen/SlotModel.h"

namespace levelgen {

struct ShippedLevel {
    std::filesystem::path file;
    LoadedLevel level;
    std::vector<Move> solution;
    std::vector<std::pair<int, int>> knots;
};

// Atomic: a temporary file, then a rename. The text is a pure function of the records.
bool WriteText(const std::filesystem::path& file, const std::string& text);
bool WriteSnapshot(const std::filesystem::path& file, const LoadedLevel& level,
                   const std::vector<Move>& solution, const std::vector<std::pair<int, int>>& knots = {});
bool WriteAnimated(const std::filesystem::path& file, const Level& level);
// One level file of a folder put into the stored form (LevelAssets::CompactText), with the proof that
// nothing changes: the game reads the same records from both texts and every number reads back to
// the same 32-bit float, bit for bit. `error` says why a file cannot be put into that form.
struct CompactedFile {
    std::filesystem::path file;
    std::string text;
    size_t oldBytes = 0;
    bool changed = false;
    std::string error;
};
CompactedFile CompactLevelFile(const std::filesystem::path& file);
// Every level file (snapshot or animated form) of a folder and its subfolders, sorted by path; the
// level tool's recipes and report are left out.
std::vector<std::filesystem::path> LevelFilesBelow(const std::filesystem::path& folder);

// Every snapshot file of a folder (not below it), sorted by level id; bad files go to `errors`.
std::vector<ShippedLevel> ReadShipped(const std::filesystem::path& folder, std::vector<std::string>& errors);

}  // namespace levelgen
