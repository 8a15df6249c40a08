#include "tools/levelgen/Checks.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "game/LevelAssets.h"
#include "tools/levelgen/Recipe.h"

namespace levelgen {

using nlohmann::json;

json PairsJson(const Pairs& p) {
    json a = json::array();
    for (auto& [x, y] : p) a.push_back({x, y});
    return a;
}

json MovesJson(const std::vector<Move>& moves) {
    json a = json::array();
    for (const Move& m : moves) a.push_back({m.from, m.to});
    return a;
}

std::string LimitText(int mode, int budget) {
    if (mode == 1) return std::to_string(budget) + " moves";
    if (mode == 2) return std::to_string(budget) + " s";
    return "-";
}

// The rules the tutorials are written around.
std::string CheckTutorial(const ShippedLevel& s, const ProofResult& p, const KnotProof& k) {
    const LoadedLevel& l = s.level;
    auto rod = [&](int name) -> const RodData* {
        for (const RodData& r : l.Rods)
            if (r.RodName == name) return &r;
        return nullptr;
    };
    const Move first = s.solution.empty() ? Move{-1, -1} : s.solution.front();
    switch (l.GameModeInfo.LevelID_Index) {
        case 0:
            if (l.Rods.size() != 2 || !rod(0) || !rod(1) || l.Ropes.size() != 1)
                return "the first level has two rods named 0 and 1 and one rope";
            if (s.solution.size() != 1 || !(first == Move{0, 1}))
                return "the first level is passed by moving rod 0's top end to rod 1";
            return {};
        case kKnotTutorial:
            for (int n = 0; n < 4; ++n)
                if (!rod(n)) return "the knot level has rods named 0 to 3";
            if (!(first == Move{2, 3})) return "the knot level starts by lifting rod 2's top end onto rod 3";
            if (p.startTangles.empty()) return "the knot level starts without a knot";
            // The lesson is that a knotted rope does not finish: the level must let the player try.
            if (s.knots.empty()) return "the knot level names no knot for the proof";
            if (p.tanglesAfterMove.empty() || p.tanglesAfterMove[0] != 0 || k.undoneAtCheck != 1)
                return "moving rod 2's top end onto rod 3 leaves a knot where the end lands";
            if (k.wrongMoves < 1)
                return "the knot level offers no move that brings a knotted rope's ends together";
            if (k.freeMoves < 1) return "the knot level was not tried with a lift-and-return";
            return {};
        case kLockTutorial: {
            const RodData* r1 = rod(1);
            const RodData* r0 = rod(0);
            if (!r0 || !r1 || !r1->IsLocked) return "the chain level has a chained rod 1";
            int full1 = 0, top0 = -1;
            for (const auto& p2 : r1->Paths) full1 += p2.IsFull ? 1 : 0;
            for (const auto& p2 : r0->Paths)
                if (p2.IsFull) top0 = p2.RopeIndex;
            if (full1 != 1 || !r1->Paths[0].IsFull)
                return "the chained end sits alone on rod 1's bottom slot";
            if (top0 != r1->Paths[0].RopeIndex) return "rod 0's top end belongs to the chained rope";
            if (!(first == Move{0, 1})) return "the chain level starts by moving rod 0's top end onto rod 1";
            return {};
        }
        case kMultiEndIntro: {
            // The first rope with three ends is shown with one end on each of three rods: gathered
            // on one rod, a loop between two of its ends lies flat on the floor and reads as a loose
            // end.
            int multi = 0;
            for (const RopeData& rope : l.Ropes) {
                if (rope.RopeHandlePositions.size() < 3) continue;
                ++multi;
                std::set<int> rods;
                for (const RodData& r : l.Rods)
                    for (const auto& slot : r.Paths)
                        if (slot.IsFull && slot.RopeIndex == rope.RopeIndex) rods.insert(r.RodName);
                if (rods.size() != rope.RopeHandlePositions.size())
                    return "the first three-end rope (rope " + std::to_string(rope.RopeIndex) +
                           ") starts with its ends on " + std::to_string(rods.size()) +
                           " rods, not one on each of three";
            }
            if (multi == 0) return "the first level with a three-end rope has none";
            return {};
        }
        default:
            return {};
    }
}

// A move-limited twin is its level, tangle for tangle, with a budget of its stored (shortest)
// solution plus the slack of its place in the order; a challenge's twin is the challenge itself.
std::string TwinFault(const ShippedLevel& twin, const ShippedLevel& main, bool exactBudget) {
    auto Body = [](const LoadedLevel& l) {
        json j = LevelAssets::ToJson(l);
        j.erase("GameModeInfo");
        j.erase("name");
        return j;
    };
    if (Body(twin.level) != Body(main.level)) return "the twin's tangle differs from its level's";
    if (!(twin.solution == main.solution)) return "the twin's stored solution differs from its level's";
    const GameModeInfo& g = twin.level.GameModeInfo;
    const int id = g.LevelID_Index;
    if (IsChallenge(id)) {
        const GameModeInfo& m = main.level.GameModeInfo;
        if (g.Mode != m.Mode || g.MaxValue != m.MaxValue) return "a challenge's twin has another limit";
        return {};
    }
    const int want = int(main.solution.size()) + DefaultSlack(id);
    if (g.Mode != 1) return "the twin has no move budget";
    if (!exactBudget) {
        if (g.MaxValue < int(main.solution.size())) return "the twin's budget is under its solution";
        return {};
    }
    if (g.MaxValue != want)
        return "the twin's budget is " + LimitText(g.Mode, g.MaxValue) + ", not " + std::to_string(want) +
               " moves (stored solution + " + std::to_string(DefaultSlack(id)) + ")";
    return {};
}

// The knot proof of a level that names its knots; the solution's first move is the one that takes
// the knot apart.
KnotProof ProveLevelKnots(const ShippedLevel& s) {
    std::optional<Move> undo;
    if (!s.solution.empty()) undo = s.solution.front();
    return ProveKnots(s.level, s.knots, undo);
}

// The first pace of the set at which `solution` does not pass the level, or empty.
std::string PaceFault(const LoadedLevel& level, const std::vector<Move>& solution, double* seconds) {
    for (const Pace& pace : PaceSet()) {
        const ProofResult p = Prove(level, solution, pace);
        if (seconds) *seconds += p.wallSeconds;
        if (!p.passed) return "fails " + pace.Text() + ": " + p.why;
    }
    return {};
}

json VerifyOne(const ShippedLevel& s, const ShippedLevel* main, bool onePace) {
    json r = {
        {"file", s.file.filename().string()}, {"id", s.level.GameModeInfo.LevelID_Index}, {"ok", false}};
    if (s.solution.empty()) {
        r["why"] = "no stored solution";
        return r;
    }
    const bool twin = s.file.parent_path().filename() == "move_ab";
    if (twin && main) {
        // A twin is its level with a move budget: the same tangle, so one pace proves it.
        if (std::string bad = TwinFault(s, *main, !onePace); !bad.empty()) {
            r["why"] = bad;
            return r;
        }
    }
    ProofResult p;
    double seconds = 0;
    std::vector<Pace> paces = PaceSet();
    if (onePace)
        paces = {Pace{}};
    else if (twin)
        paces = {kSearchPace};
    for (const Pace& pace : paces) {
        p = Prove(s.level, s.solution, pace);
        seconds += p.wallSeconds;
        if (!p.passed) {
            r["why"] = "fails " + pace.Text() + ": " + p.why;
            r["seconds"] = seconds;
            return r;
        }
    }
    r["seconds"] = seconds;
    r["moves"] = p.moves;
    // The knot and tutorial rules read the checks of one brisk play.
    p = Prove(s.level, s.solution);
    if (s.level.GameModeInfo.Mode == 1 && p.moves > s.level.GameModeInfo.MaxValue) {
        r["why"] = "the solution needs more moves than the budget";
        return r;
    }
    for (const auto& k : s.knots)
        if (std::find(p.startTangles.begin(), p.startTangles.end(), k) == p.startTangles.end()) {
            r["why"] = "the first contact check does not find knot " + std::to_string(k.first) + "-" +
                       std::to_string(k.second);
            return r;
        }
    const KnotProof knots = ProveLevelKnots(s);
    if (!knots.why.empty()) {
        r["why"] = knots.why;
        return r;
    }
    if (!twin)
        if (std::string bad = CheckTutorial(s, p, knots); !bad.empty()) {
            r["why"] = bad;
            return r;
        }
    r["ok"] = true;
    return r;
}

}  // namespace levelgen
