#pragma once
// The rods as stacks of rope ends, without physics: the rules a move obeys (top end only, the chained
// bottom end stays, lowest empty slot), a rod that holds every end of one rope and nothing else
// finishes and empties, and the level is won when every rope is gone. The scrambler, the solution
// check and the lower-bound search all play by these rules.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace levelgen {

constexpr int kSlots = 4;

struct End {
    int rope = -1;
    int end = -1;  // the end's place in the rope's template order
    bool operator==(const End&) const = default;
};

struct Move {
    int from = 0, to = 0;
    bool operator==(const Move&) const = default;
};

struct SlotState {
    std::vector<std::vector<End>> rods;  // bottom first
    std::vector<bool> locked;            // the bottom slot is chained until the rod finishes
    std::vector<int> ropeEnds;           // ends per rope, by rope index
    std::vector<bool> closed;            // finished during play: nothing may land here again

    // Every rope's ends on its home rod, in end order.
    static SlotState Solved(int rodCount, const std::vector<int>& ropeEnds, const std::vector<int>& homes,
                            const std::vector<int>& lockedRods);

    bool CanLift(int rod) const;
    bool CanPlace(int rod) const { return int(rods[size_t(rod)].size()) < kSlots; }
    // The rope whose every end sits on the rod and nothing else, or -1.
    int CompleteRope(int rod) const;
    bool AllGone() const;
    // A string key of the slot contents (rope indices only: ends of one rope are interchangeable
    // for the rules).
    std::string Key() const;
};

// Plays `move`; then every rod holding exactly one whole rope finishes (its ends leave, its chain
// opens) and, when `closeFinished`, is closed for the rest of play. False when the move breaks a rule.
bool Apply(SlotState& s, Move move, bool closeFinished);

// Checks a solution from `start` with the strict rules the scrambler keeps to (finished rods stay
// closed): nullopt when it wins, else why not.
// `checkStart` also asks that the start has no finished rod (off for the scrambler's halfway states).
// With `ends`, move i must lift exactly ends[i] (the end its scramble move laid there), so the ropes
// retrace the path they came by.
std::optional<std::string> CheckSolution(SlotState start, const std::vector<Move>& solution,
                                         bool checkStart = true, const std::vector<End>* ends = nullptr);
// The end each move lifts, played from `s` without finishing anything.
std::vector<End> MovedEnds(SlotState s, const std::vector<Move>& moves);
// The solution of a scramble: its moves backwards, each undone.
std::vector<Move> Reversed(const std::vector<Move>& scramble);

struct LowerBound {
    int moves = -1;     // fewest winning moves found, or -1 when the search stopped first
    int explored = 0;   // depth searched completely
    size_t states = 0;  // states visited
};
// Breadth-first search over slot contents, by the game's rules (a finished rod can be used again).
LowerBound SearchShortest(const SlotState& start, int maxDepth, size_t maxStates);

}  // namespace levelgen
