#pragma once
// Pictures of a level as the player sees it: the real scene drawn through the game's renderer in an
// (offscreen) window, optionally after the first moves of its solution.
#include <string>
#include <vector>

#include "game/LoadedLevel.h"
#include "tools/levelgen/Harness.h"

namespace levelgen {

// The board 0.5 s after `moves` moves of the solution. With `midMove` >= 0 the next move is started
// instead (its source tapped, held `pace.hold`, its target tapped) and the board is drawn `midMove`
// seconds after the target tap, in flight; `frames` > 1 draws that many frames one 60th apart, as
// png with -1, -2, ... before the extension, to compare a board frame by frame.
bool RenderLevel(const LoadedLevel& level, const std::vector<Move>& solution, int moves,
                 const std::string& png, const Pace& pace = {}, double midMove = -1, int frames = 1);

}  // namespace levelgen
