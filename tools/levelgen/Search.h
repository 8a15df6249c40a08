#pragma once
// The shortest solution of a level, played through the real game.
//
// Every move sequence is a candidate, but most are ruled out without physics: tangles only ever
// stop a rope from finishing, so a sequence that cannot win by the slot rules alone cannot win in
// the game either. The search deepens one move at a time; at each node it plays, in the game, only
// the moves after which the rules still allow a win within the remaining depth. A node is the game
// itself: the process forks, so the child carries the whole scene (particles, move records, play
// state, counters) exactly as the prefix left it, bit for bit, and plays one move more. Two nodes
// whose slots and tangled pairs are equal at the same depth are searched once.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "game/LoadedLevel.h"
#include "tools/levelgen/Harness.h"
#include "tools/levelgen/SlotModel.h"

namespace levelgen {

struct SearchOptions {
    int maxDepth = 10;        // never deeper than this
    double capSeconds = 120;  // per level, wall clock
    Pace pace = kSearchPace;  // how each move is played
    size_t keep = 8;          // passing sequences of the shortest length to hand back
    int minDepth = 0;         // no shorter sequence is tried (to look past lengths whose answers failed)
    int attempts = 8;         // levelgen build: draws settled and proven in the game at most
    int firstDraw = 0;        // levelgen build: the first scramble drawn (to look past draws known to fail)
    std::filesystem::path keepFailed;  // levelgen build: where a draw that failed is written, if set
};

struct SearchResult {
    std::string why;          // empty unless the level could not be searched
    int ruleBound = -1;       // fewest moves by the slot rules alone (tangles ignored)
    int shortest = -1;        // fewest moves of a sequence that passed in the game, -1: none below `upper`
    int exhaustiveDepth = 0;  // every sequence of up to this many moves was played or ruled out
    bool timedOut = false;
    std::vector<std::vector<Move>> found;  // passing sequences of `shortest` moves, by rod name
    size_t played = 0;                     // moves played in the game
    size_t merged = 0;                     // nodes skipped as equal to one already searched at their depth
    size_t replayed = 0;  // moves a search replaying every node from the level's start would play
    double seconds = 0;
};

// Searches sequences shorter than `upper` (the stored solution's length).
SearchResult FindShortest(const LoadedLevel& level, int upper, const SearchOptions& options = {});

// Fewest moves from `s` to a win by the slot rules, or cap + 1 when more than `cap` are needed.
int RuleDistance(const SlotState& s, int cap);

}  // namespace levelgen
