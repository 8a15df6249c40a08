/*
 * Runs levels in a Session, which plays the game on the engine's own clock, and turns what the
 * game reports into results. Settle builds an animated level and stores the tangle it comes to
 * rest in; Prove takes such a stored level and plays a move list on it; ProveKnots tries moves
 * that should not undo the level's knots. SlotsOf gives ProveKnots a plain model of the start,
 * from which it picks its moves without running the game. A run that fails stops at once and puts
 * the reason in `why`. LevelView keeps one session open for a caller to drive.
 */
#include "tools/levelgen/Harness.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "game/Extensions.h"
#include "game/LevelAssets.h"
#include "platform/log/Log.h"
#include "tools/levelgen/Session.h"

namespace levelgen {

namespace fs = std::filesystem;
using nlohmann::json;

// `ok` is set just before the last return, so an early return leaves it false with a reason in
// `why` and both times at 0.
SettleResult Settle(const Level& level, const std::string& snapshotName) {
    SettleResult out;
    const double wall = Now();
    Level copy = level;
    copy.GameModeInfo = GameModeInfo(0, 0, 0);  // no limit while it is made
    LoadedLevel placeholder;
    placeholder.name = "Order";
    Session s({{"Script", LevelAssets::ToJson(copy)}, {"Order", LevelAssets::ToJson(placeholder)}}, true);
    tu::LogCapture log;
    const double start = s.engine->clock().time();
    if (!s.WaitForPlay(120.0)) {
        out.why = "the script did not finish building (state " + s.State() + ")";
        return out;
    }
    for (const auto& line : log.Lines())
        if (line.level >= tu::LogLevel::Error) {
            out.why = "the game logged while building: " + line.text;
            return out;
        }
    // Rest: slow particles for half a second running, or the game's own idle sleep of the solver.
    RopeSolver* solver = s.g.solver;
    // Counts slow frames in a row: one frame at 0.03 or faster sets it back to 0, so 29 slow
    // frames and a quick one start over. After 8 s of game time the loop ends in any case, and the
    // state at that moment is stored.
    int still = 0;
    for (double t = 0; t < 8.0 && still < 30; t += kFrame) {
        s.engine->Advance(kFrame);
        if (!solver->enabled()) break;
        still = s.MaxSpeed() < 0.03f ? still + 1 : 0;
    }
    out.gameSeconds = s.engine->clock().time() - start;

    LoadedLevel& snap = out.snapshot;
    snap.name = snapshotName;
    // Taken from `level`, not `copy`, whose limit was cleared for the build; otherwise the
    // snapshot would lose its id and limit.
    snap.GameModeInfo = GameModeInfo::FreshCopy(level.GameModeInfo);
    snap.Icon = "";
    for (auto& rope : s.levels().Ropes) {
        if (!rope) continue;
        RopeData d;
        d.RopeIndex = rope->RopeIndex;
        d.RopeSolverData = Extensions::GetRopeSolverValues(*rope);
        // A stored tangle starts at rest.
        for (auto& v : d.RopeSolverData.Velocities) v = glm::vec3(0.0f);
        for (auto& v : d.RopeSolverData.AngularVelocities) v = glm::vec3(0.0f);
        // Positions and rotations are pushed together, so one index names the same end in both
        // lists. The number of positions is also what SlotsOf reads as the rope's end count.
        for (auto& h : rope->Handles) {
            d.RopeHandlePositions.push_back(h->transform().position());
            d.RopeHandleRotations.push_back(h->transform().rotation());
        }
        snap.Ropes.push_back(std::move(d));
    }
    for (size_t i = 0; i < s.levels().Rods.size(); ++i) {
        Rod* rod = s.levels().Rods[i].get();
        if (!rod) continue;
        RodData d;
        d.RodPosition = rod->transform().position();
        d.RodName = rod->RodName;
        // The lock comes from the authored stick at the same index, so rods and sticks must share
        // one order. A null rod is skipped but still uses up its index, and a rod past the end of
        // the stick list is stored unlocked.
        d.IsLocked = i < level.StickDatas.size() && level.StickDatas[i].IsLocked;
        for (const Path& p : rod->Paths) {
            const Rope* r = p.IsFull() ? p.GetRope() : nullptr;
            // Empty slots are stored too, as false and -1, so a slot's place in the list stays its
            // place on the rod.
            d.Paths.push_back({r != nullptr, r ? r->RopeIndex : -1});
        }
        snap.Rods.push_back(std::move(d));
    }
    out.ok = true;
    out.wallSeconds = Now() - wall;
    return out;
}

// A hold of 0.3 and a gap of 0.6 without drag read "tapped, held 0.30 s before the target, 0.6 s
// after each landing".
std::string Pace::Text() const {
    char s[96];
    std::snprintf(s, sizeof s, "%s, held %.2f s before the target, %.1f s after each landing",
                  drag ? "dragged" : "tapped", hold, gap);
    return s;
}

// Built on the first call and then shared: 2 ways to move x 3 gaps x 5 holds = 30 paces. The hold
// changes fastest and taps come before drags, so a caller that stops at the first failing pace
// reports a tapped one if there is any.
const std::vector<Pace>& PaceSet() {
    static const std::vector<Pace> set = [] {
        std::vector<Pace> out;
        for (bool drag : {false, true})
            for (double gap : {0.2, 0.6, 2.0})
                for (double hold : {0.0, 0.1, 0.3, 0.6, 1.2}) out.push_back({hold, gap, drag});
        return out;
    }();
    return set;
}

// Plays the solution from a fresh session and passes only if the game ends in GameOverState. The
// checks before the first move make sure the start is a real puzzle; those after each move name
// the first one that went wrong.
ProofResult Prove(const LoadedLevel& level, const std::vector<Move>& solution, const Pace& pace) {
    ProofResult out;
    const double wall = Now();
    Session s({{level.name.empty() ? "Level" : level.name, LevelFile(level)}}, false);
    tu::LogCapture log;
    const double start = s.engine->clock().time();
    // The first contact check, as soon as the level stands (before a timed level's get-ready count,
    // during which the idle solver may already sleep).
    if (!s.AdvanceUntil([&] { return s.levels().LevelCreated() && s.State() == "SelectState"; }, 30.0)) {
        out.why = "the level was not built (state " + s.State() + ")";
        return out;
    }
    for (const auto& line : log.Lines())
        if (line.level >= tu::LogLevel::Error) {
            out.why = "the game logged while loading: " + line.text;
            return out;
        }
    RopeContactManager& contacts = *s.g.gameManager->CollisionManager;
    // The check is started by hand and waited for, because Tangled() below is read as the start's
    // tangle and needs a finished report.
    contacts.InitializeCollisionData();
    if (!s.AdvanceUntil([&] { return contacts.IsDone(); }, 1.0)) {
        out.why = "no contact report came";
        return out;
    }
    out.startTangles = s.Tangled();
    if (std::string loose = s.EndsOutOfSlots(); !loose.empty()) {
        out.why = "as loaded, " + loose;
        return out;
    }
    // A start that already counts as finished would let a solution pass without proving anything.
    if (s.levels().CheckRodsFinished()) {
        out.why = "the start is already solved";
        return out;
    }
    if (!s.WaitForPlay(30.0) || s.State() != "SelectState") {
        out.why = "the level did not become playable (state " + s.State() + ")";
        return out;
    }
    // Checked a second time because game time has passed since the first check, and the ropes may
    // have moved in it.
    if (std::string loose = s.EndsOutOfSlots(); !loose.empty()) {
        out.why = "once playable, " + loose;
        return out;
    }
    for (size_t i = 0; i < solution.size(); ++i) {
        std::string bad = s.PlayMoveAt(solution[i], pace);
        // Recorded before the failure checks, so a failed result still holds the figures of the
        // move that failed. Entry i belongs to solution[i].
        out.tanglesAfterMove.push_back(int(s.Tangled().size()));
        out.worstStretch = std::max(out.worstStretch, s.StretchShare());
        // Tested before `bad`, so when a move both over-stretches a rope and fails to play, the
        // stretch is the reason given.
        if (s.g.gameManager->Rope_Tangled > 0) {
            out.overStretches = s.g.gameManager->Rope_Tangled;
            out.why = "a rope over-stretched on move " + std::to_string(i + 1);
            return out;
        }
        if (!bad.empty()) {
            out.why = "move " + std::to_string(i + 1) + ": " + bad;
            return out;
        }
        if (s.State() == "SecondChanceState") {
            out.why = "the limit ran out on move " + std::to_string(i + 1);
            return out;
        }
        if (std::string loose = s.EndsOutOfSlots(); !loose.empty()) {
            out.why = "after move " + std::to_string(i + 1) + ", " + loose;
            return out;
        }
        // The level may end before the list does: if move 4 of 5 ends it, the fifth is not played,
        // the proof can still pass, and tanglesAfterMove has 4 entries.
        if (s.State() == "GameOverState" && i + 1 < solution.size()) break;
    }
    // The last check may wait for a contact report or a finishing rope.
    s.AdvanceUntil([&] { return s.State() == "GameOverState" || s.State() == "SecondChanceState"; }, 3.0);
    // Lift-and-returns are counted in DuplicateMove and taken off: 6 handle moves with 1 duplicate
    // give 5. A failure inside the loop returns before this, leaving `moves` at 0.
    out.moves = s.g.gameManager->Handle_Move - s.g.gameManager->DuplicateMove;
    out.gameSeconds = s.engine->clock().time() - start;
    out.wallSeconds = Now() - wall;
    if (s.State() != "GameOverState") {
        out.why = "after the last move the level is not passed (state " + s.State() + ", tangled " +
                  std::to_string(s.Tangled().size()) + " pairs)";
        return out;
    }
    out.passed = true;
    return out;
}

// Each rod becomes a list of its ends in slot order with empty slots left out, so back() is the
// top end. Full slots whose rope index no rope of the level reaches are dropped.
SlotState SlotsOf(const LoadedLevel& level) {
    SlotState s;
    s.rods.resize(level.Rods.size());
    s.locked.assign(level.Rods.size(), false);
    s.closed.assign(level.Rods.size(), false);
    int ropes = 0;
    for (const RopeData& r : level.Ropes) ropes = std::max(ropes, r.RopeIndex + 1);
    // Sized by the highest rope index, not the number of ropes, so gaps are allowed: ropes 0 and 3
    // give four entries, and the unused 1 and 2 keep the default of 2 ends.
    s.ropeEnds.assign(size_t(ropes), 2);
    for (const RopeData& r : level.Ropes)
        if (r.RopeIndex >= 0) s.ropeEnds[size_t(r.RopeIndex)] = int(r.RopeHandlePositions.size());
    // The next end number for each rope, counted across all rods: a rope with an end on rod 0 and
    // another on rod 2 gets end 0 on the first and end 1 on the second.
    std::vector<int> seen(size_t(ropes), 0);
    for (size_t i = 0; i < level.Rods.size(); ++i) {
        s.locked[i] = level.Rods[i].IsLocked;
        for (const RodPathData& p : level.Rods[i].Paths)
            if (p.IsFull && p.RopeIndex >= 0 && p.RopeIndex < ropes)
                s.rods[i].push_back({p.RopeIndex, seen[size_t(p.RopeIndex)]++});
    }
    return s;
}

namespace {

// After a move the game checks the rods again three times while the ropes come to rest; a knot
// must outlast all of them.
constexpr double kRecheckSeconds = 2.5;

// A player does not tap on the frame the level opens: each wrong move is also tried after a while
// and with the end held up a moment, so the knot holds for the rope's whole motion, not one timing.
struct Timing {
    double wait;   // seconds of play before the first tap
    double pause;  // seconds the end is held up before the target is tapped
};
constexpr Timing kTimings[] = {{0.0, 0.0}, {0.45, 0.0}, {1.2, 0.35}};

// The order inside a pair matters: 1-2 does not match 2-1, so a level must name its knots the way
// the game lists them.
bool Has(const Pairs& list, std::pair<int, int> p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

std::string PairText(std::pair<int, int> p) {
    return std::to_string(p.first) + "-" + std::to_string(p.second);
}

std::string MoveText(Move m) {
    return std::to_string(m.from) + " -> " + std::to_string(m.to);
}

}  // namespace

// Works in three parts: the wrong moves, the undo move, then the free moves. An empty `why` at the
// end means the knots held.
KnotProof ProveKnots(const LoadedLevel& level, const Pairs& knots, std::optional<Move> undo) {
    KnotProof out;
    // Returns a copy of `out`, so the counts reached before the failure go out with the reason.
    auto fail = [&out](std::string why) {
        out.why = std::move(why);
        return out;
    };
    if (knots.empty()) return out;
    const SlotState start = SlotsOf(level);
    const auto file = std::vector<std::pair<std::string, json>>{
        {level.name.empty() ? "Level" : level.name, LevelFile(level)}};
    // Rod names as the player taps them, by position in the file.
    std::vector<int> names;
    // Two numberings meet here: SlotState and Wrong use positions in the file, while Move taps and
    // `undo` use rod names. With names {3, 5}, position 1 is tapped as rod 5.
    for (const RodData& r : level.Rods) names.push_back(r.RodName);

    // The wrong moves: each lands a knotted rope's last loose end on the rod that holds the rest of
    // its ends, whatever else that rod holds.
    struct Wrong {
        Move move;  // by rod position
        int rod;
        int rope;
    };
    std::vector<Wrong> wrong;
    const int n = int(start.rods.size());
    auto knotted = [&](int rope) {
        for (const auto& k : knots)
            if (k.first == rope || k.second == rope) return true;
        return false;
    };
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            if (a == b || !start.CanLift(a) || !start.CanPlace(b)) continue;
            if (undo && names[size_t(a)] == undo->from && names[size_t(b)] == undo->to) continue;
            const int rope = start.rods[size_t(a)].back().rope;
            if (!knotted(rope)) continue;
            const auto& onB = start.rods[size_t(b)];
            const long there =
                std::count_if(onB.begin(), onB.end(), [&](const End& e) { return e.rope == rope; });
            // The end being moved is the 1. For a three-end rope, two ends already on b give 2 + 1
            // = 3, a wrong move; one end on b gives 2, and the move is left out because it could
            // not finish the rope anyway.
            if (int(there) + 1 == start.ropeEnds[size_t(rope)]) wrong.push_back({{a, b}, b, rope});
        }
    for (const Wrong& w : wrong) {
        const Move taps{names[size_t(w.move.from)], names[size_t(w.move.to)]};
        for (const Timing& t : kTimings) {
            char when[64];
            std::snprintf(when, sizeof when, " (%.2f s in, held %.2f s)", t.wait, t.pause);
            const std::string what = "the wrong move " + MoveText(taps) + when;
            // A new session for each timing, since a played move changes the tangle the next one
            // would start from.
            Session s(file, false);
            if (!s.WaitForPlay(30.0))
                return fail("the level did not become playable (state " + s.State() + ")");
            // The condition is never true, so this simply lets the game run for t.wait seconds.
            s.AdvanceUntil([] { return false; }, t.wait);
            if (std::string bad = s.PlayMove(taps, t.pause); !bad.empty()) return fail(what + ": " + bad);
            s.AdvanceUntil([] { return false; }, kRecheckSeconds);
            const Rope* rope = nullptr;
            for (const auto& r : s.levels().Ropes)
                if (r && r->RopeIndex == w.rope) rope = r.get();
            // A rope that is no longer in the list is treated as finished, just like one that says
            // so.
            if (!rope || rope->IsFinished() || s.State() == "GameOverState")
                return fail(what + " finished rope " + std::to_string(w.rope) + " on rod " +
                            std::to_string(names[size_t(w.rod)]) + " through its knot");
            const Pairs found = s.Tangled();
            for (const auto& k : knots)
                if ((k.first == w.rope || k.second == w.rope) && !Has(found, k))
                    return fail(what + " left knot " + PairText(k) + " out of the tangled list");
        }
        // Counted once per move, after all three timings held: two wrong moves mean six sessions
        // and a count of 2.
        ++out.wrongMoves;
    }

    // The move meant to undo the knots: which of the game's checks after it no longer finds them.
    if (undo) {
        Session s(file, false);
        if (!s.WaitForPlay(30.0)) return fail("the level did not become playable (state " + s.State() + ")");
        if (std::string bad = s.PlayMove(*undo); !bad.empty())
            return fail("the move " + MoveText(*undo) + ": " + bad);
        // The first entry is the tangle as the end lands; the re-checks follow in order. If a knot
        // is in entry 0 and none is in entry 1, undoneAtCheck becomes 2, while the knot tutorial
        // asks for 1.
        std::vector<Pairs> checks{s.Tangled()};
        for (Pairs& p : s.WatchChecks(kRecheckSeconds)) checks.push_back(std::move(p));
        for (size_t i = 0; i < checks.size() && out.undoneAtCheck < 0; ++i) {
            bool any = false;
            for (const auto& k : knots) any = any || Has(checks[i], k);
            if (!any) out.undoneAtCheck = int(i) + 1;
        }
    }

    // Free moves: every rod's top end lifted and put back, in turn.
    Session s(file, false);
    if (!s.WaitForPlay(30.0)) return fail("the level did not become playable (state " + s.State() + ")");
    for (int a = 0; a < n; ++a) {
        // All free moves share one session, so the knots must outlast the sum of them. `start`
        // still tells which rods can be lifted, because each end goes back to the rod it came
        // from.
        if (!start.CanLift(a)) continue;
        const int name = names[size_t(a)];
        const std::string what = "lifting rod " + std::to_string(name) + "'s top end and putting it back";
        // Read before the move so that its own effect shows: the counter must rise by exactly 1,
        // or the game took the lift-and-return for something else.
        const int duplicates = s.g.gameManager->DuplicateMove;
        if (std::string bad = s.PlayMove({name, name}); !bad.empty()) return fail(what + ": " + bad);
        s.AdvanceUntil([] { return false; }, kRecheckSeconds);
        if (s.g.gameManager->DuplicateMove != duplicates + 1)
            return fail(what + " was not counted as a free move");
        if (s.State() != "SelectState") return fail(what + " ended the level (state " + s.State() + ")");
        const Pairs found = s.Tangled();
        for (const auto& k : knots)
            if (!Has(found, k)) return fail(what + " left knot " + PairText(k) + " out of the tangled list");
        ++out.freeMoves;
    }
    return out;
}

// Keeps Session out of the header, so code that uses LevelView need not include it.
struct LevelView::Impl {
    std::unique_ptr<Session> session;
};

// Waits up to 30 s of game time for play to start. The session is kept even when that fails, so
// engine() still works while ok() is false.
LevelView::LevelView(const LoadedLevel& level) : mImpl(new Impl) {
    mImpl->session = std::make_unique<Session>(
        std::vector<std::pair<std::string, json>>{{level.name, LevelFile(level)}}, false);
    mOk = mImpl->session->WaitForPlay(30.0);
}
LevelView::~LevelView() {
    delete mImpl;
}
tu::Engine& LevelView::engine() {
    return *mImpl->session->engine;
}
void LevelView::Run(double seconds) {
    mImpl->session->engine->Advance(seconds);
}
bool LevelView::Tap(int rod) {
    return mImpl->session->Tap(rod);
}
// The reason for a failed move is dropped here; the caller learns only whether it played.
bool LevelView::Play(Move move, const Pace& pace) {
    return mImpl->session->PlayMoveAt(move, pace).empty();
}

}  // namespace levelgen
