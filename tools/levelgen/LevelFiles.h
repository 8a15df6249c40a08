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
// Every snapshot file of a folder (not below it), sorted by level id; bad files go to `errors`.
std::vector<ShippedLevel> ReadShipped(const std::filesystem::path& folder, std::vector<std::string>& errors);

}  // namespace levelgen
