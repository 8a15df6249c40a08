#pragma once
// Pictures of a level as the player sees it: the real scene drawn through the game's renderer in an
// (offscreen) window, optionally after the first moves of its solution.
#include <string>
#include <vector>

#include "game/LoadedLevel.h"
#include "tools/levelgen/Harness.h"

namespace levelgen {

bool RenderLevel(const LoadedLevel& level, const std::vector<Move>& solution, int moves,
                 const std::string& png, const Pace& pace = {});

}  // namespace levelgen
