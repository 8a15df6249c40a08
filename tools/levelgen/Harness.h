#pragma once
// The real game, headless, on virtual time: the game scene exactly as the app builds it, with one level
// in its asset folder. It settles animated levels into snapshots and plays solutions tap by tap, the
// way a player's finger does (pointer down and up over the rod through the camera).
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/Level.h"
#include "game/LoadedLevel.h"
#include "tools/levelgen/SlotModel.h"

namespace tu {
class Engine;
}

namespace levelgen {

using Pairs = std::vector<std::pair<int, int>>;

struct SettleResult {
    bool ok = false;
    std::string why;
    LoadedLevel snapshot;
    double gameSeconds = 0;  // from the first add to rest
    double wallSeconds = 0;
};

struct ProofResult {
    bool passed = false;
    std::string why;
    Pairs startTangles;  // rope pairs the first contact check finds wound round each other
    int moves = 0;       // moves the game counted
    int overStretches = 0;
    std::vector<int> tanglesAfterMove;  // tangled pairs the game's check found after each move
    float worstStretch = 0;             // longest rope length over its limit, on the way
    double gameSeconds = 0;
    double wallSeconds = 0;
};

// How a player plays a move: the wait after the last landing (or after the level opens) before the
// next lift, the time the lifted end is held up before the target is tapped (or, dragged, before
// the finger lets go over the target), and taps or a drag.
struct Pace {
    double hold = 0;
    double gap = 0;
    bool drag = false;
    std::string Text() const;
};
// The paces every shipped solution must pass at: tapped and dragged, held 0 to 1.2 s, 0.2 to 2 s
// between moves.
const std::vector<Pace>& PaceSet();
// The pace the shortest-solution search plays at: a brisk player.
inline constexpr Pace kSearchPace{0.0, 0.2, false};

// Plays the animated form (with locked sticks as authored) and stores the tangle once it rests. The
// snapshot keeps the level's own id, limit and name.
SettleResult Settle(const Level& level, const std::string& snapshotName);
ProofResult Prove(const LoadedLevel& level, const std::vector<Move>& solution, const Pace& pace = {});

// The knot rule, played in the game from the level's start. For every knot (a pair of ropes the
// first contact check must find wound together) and each rope of it: a move that brings that rope's
// last loose end onto the rod holding the rest of its ends does not finish the rope while the knot
// is in place, and the pair stays in the game's tangled list through the re-checks that follow the
// move. Each such wrong move is played from a fresh start, at a few timings. Then every top end is
// lifted and put back (a free move), one after another, and each time the knots are still found.
// `undo` is the move meant to take the knot apart (the solution's first): it is no wrong move; it is
// played from a fresh start too, and the proof tells which of the game's contact checks after it
// (1: the one as the end lands) was the first to find none of the knots.
struct KnotProof {
    std::string why;         // empty when the knots hold
    int wrongMoves = 0;      // moves that gather a knotted rope's ends on one rod, each tried
    int freeMoves = 0;       // lift-and-returns played
    int undoneAtCheck = -1;  // -1: still knotted after the re-checks, or no `undo` asked for
};
KnotProof ProveKnots(const LoadedLevel& level, const Pairs& knots, std::optional<Move> undo = std::nullopt);
// The slot contents of a stored level, by rod position in the file (end numbers are not stored:
// ends of one rope count in slot order).
SlotState SlotsOf(const LoadedLevel& level);

// Builds the level in the game and lets it run for `seconds`; the caller draws the scene. The
// returned engine owns the scene; keep it alive while drawing.
class LevelView {
public:
    explicit LevelView(const LoadedLevel& level);
    ~LevelView();
    bool ok() const { return mOk; }
    tu::Engine& engine();
    void Run(double seconds);
    // Taps the rods of a move and waits until the end has landed.
    bool Play(Move move, const Pace& pace = {});
    // Queues one tap on a rod (applied by the next frames); false when it is not on screen.
    bool Tap(int rod);

private:
    struct Impl;
    Impl* mImpl;
    bool mOk = false;
};

}  // namespace levelgen
