/*
 * Plays the puzzle on stacks of rope ends, bottom first, so that moves can be judged without
 * physics. Apply is where a move is checked and carried out, and it also finishes completed rods.
 * CheckSolution runs a list of moves through it with finished rods closed, while SearchShortest
 * expands states through it with finished rods left open. MovedEnds shifts ends directly with no
 * rule checks, because it has to follow moves in which a rod may pass through a finished
 * arrangement. The functions take copies of the state or build new ones, apart from Apply, which
 * changes its argument.
 */
#include "tools/levelgen/SlotModel.h"

#include <algorithm>
#include <unordered_set>

namespace levelgen {

SlotState SlotState::Solved(int rodCount, const std::vector<int>& ropeEnds, const std::vector<int>& homes,
                            const std::vector<int>& lockedRods) {
    SlotState s;
    s.rods.resize(size_t(rodCount));
    s.locked.assign(size_t(rodCount), false);
    s.closed.assign(size_t(rodCount), false);
    s.ropeEnds = ropeEnds;
    // Stops at the shorter of the two lists, so a rope without a home gets no ends on the rods.
    // Two ropes with the same home are stacked in rope order.
    for (size_t r = 0; r < ropeEnds.size() && r < homes.size(); ++r)
        for (int e = 0; e < ropeEnds[r]; ++e) s.rods[size_t(homes[r])].push_back({int(r), e});
    for (int l : lockedRods)
        if (l >= 0 && l < rodCount) s.locked[size_t(l)] = true;
    return s;
}

bool SlotState::CanLift(int rod) const {
    const auto& stack = rods[size_t(rod)];
    if (stack.empty()) return false;
    // The chain holds just the bottom end: a locked rod with two ends still gives up its top one,
    // and then refuses the next lift.
    return !(stack.size() == 1 && locked[size_t(rod)]);
}

int SlotState::CompleteRope(int rod) const {
    const auto& stack = rods[size_t(rod)];
    if (stack.empty()) return -1;
    const int rope = stack.front().rope;
    for (const End& e : stack)
        if (e.rope != rope) return -1;
    // One foreign end rules the rod out, so the stack size alone tells whether the rope is whole.
    // Two ends of a three-end rope give -1, and a third on top gives the rope's index.
    return int(stack.size()) == ropeEnds[size_t(rope)] ? rope : -1;
}

bool SlotState::AllGone() const {
    for (const auto& stack : rods)
        if (!stack.empty()) return false;
    return true;
}

std::string SlotState::Key() const {
    // Each rod adds one letter per end and then a terminator that also carries its lock. Rope 0
    // under rope 1 on an open rod, beside an empty locked rod, gives "ab|#". The closed flags are
    // left out, which suits SearchShortest because its moves don't change them.
    std::string k;
    for (size_t r = 0; r < rods.size(); ++r) {
        for (const End& e : rods[r]) k.push_back(char('a' + e.rope));
        k.push_back(locked[r] ? '#' : '|');
    }
    return k;
}

bool Apply(SlotState& s, Move m, bool closeFinished) {
    const int n = int(s.rods.size());
    if (m.from < 0 || m.from >= n || m.to < 0 || m.to >= n || m.from == m.to) return false;
    if (!s.CanLift(m.from) || !s.CanPlace(m.to)) return false;
    if (closeFinished && s.closed[size_t(m.to)]) return false;
    // Both rods are known to differ by now, so the push can't move the stack that is being read.
    s.rods[size_t(m.to)].push_back(s.rods[size_t(m.from)].back());
    s.rods[size_t(m.from)].pop_back();
    // Every rod is asked after a move, so a lift that leaves one whole rope behind finishes it too.
    for (int r = 0; r < n; ++r)
        if (s.CompleteRope(r) >= 0) {
            s.rods[size_t(r)].clear();
            s.locked[size_t(r)] = false;
            if (closeFinished) s.closed[size_t(r)] = true;
        }
    return true;
}

std::vector<End> MovedEnds(SlotState s, const std::vector<Move>& moves) {
    std::vector<End> out;
    for (const Move& m : moves) {
        auto& from = s.rods[size_t(m.from)];
        // An empty rod still adds a default End, so entry i keeps matching move i, which
        // CheckSolution relies on when it compares by index.
        if (from.empty()) {
            out.push_back({});
            continue;
        }
        out.push_back(from.back());
        s.rods[size_t(m.to)].push_back(from.back());
        from.pop_back();
    }
    return out;
}

std::vector<Move> Reversed(const std::vector<Move>& scramble) {
    // The order has to turn as well as each direction: 0 -> 2 then 2 -> 1 becomes 1 -> 2 then 2 ->
    // 0.
    std::vector<Move> out(scramble.rbegin(), scramble.rend());
    for (Move& m : out) std::swap(m.from, m.to);
    return out;
}

std::optional<std::string> CheckSolution(SlotState s, const std::vector<Move>& solution, bool checkStart,
                                         const std::vector<End>* ends) {
    if (checkStart) {
        for (size_t r = 0; r < s.rods.size(); ++r)
            if (s.CompleteRope(int(r)) >= 0)
                return "rod " + std::to_string(r) + " is already finished at the start";
        if (s.AllGone()) return std::string("the start is already solved");
    }
    for (size_t i = 0; i < solution.size(); ++i) {
        // The clamp is for this peek at the top end; Apply still gets the raw move and rejects a
        // rod number out of range.
        const auto& from = s.rods[size_t(std::clamp(solution[i].from, 0, int(s.rods.size()) - 1))];
        if (ends && i < ends->size() && (from.empty() || !(from.back() == (*ends)[i])))
            return "move " + std::to_string(i + 1) + " would lift another end than the one laid there";
        if (!Apply(s, solution[i], true))
            return "move " + std::to_string(i + 1) + " (" + std::to_string(solution[i].from) + " -> " +
                   std::to_string(solution[i].to) + ") breaks a rule";
    }
    if (!s.AllGone()) return std::string("the solution leaves ropes on the rods");
    return std::nullopt;
}

LowerBound SearchShortest(const SlotState& start, int maxDepth, size_t maxStates) {
    LowerBound out;
    if (start.AllGone()) return {0, 0, 1};
    std::vector<SlotState> frontier{start};
    std::unordered_set<std::string> seen{start.Key()};
    const int n = int(start.rods.size());
    for (int depth = 1; depth <= maxDepth; ++depth) {
        std::vector<SlotState> next;
        for (const SlotState& s : frontier)
            for (int a = 0; a < n; ++a) {
                if (!s.CanLift(a)) continue;
                for (int b = 0; b < n; ++b) {
                    if (a == b || !s.CanPlace(b)) continue;
                    SlotState t = s;
                    // The result needs no check, since the lift, the place and a != b were tested
                    // above and closed rods don't count here.
                    Apply(t, {a, b}, false);
                    if (t.AllGone()) {
                        // Shallower depths were expanded in full without a win, so the first win
                        // met is a shortest one.
                        out.moves = depth;
                        out.explored = depth;
                        out.states = seen.size();
                        return out;
                    }
                    if (seen.insert(t.Key()).second) next.push_back(std::move(t));
                    if (seen.size() > maxStates) {
                        // This depth was cut off partway, so the last one searched completely is
                        // the one before.
                        out.explored = depth - 1;
                        out.states = seen.size();
                        return out;
                    }
                }
            }
        out.explored = depth;
        // No new contents can be reached, so deeper passes would find nothing and moves stays -1.
        if (next.empty()) break;
        frontier = std::move(next);
    }
    out.states = seen.size();
    return out;
}

}  // namespace levelgen
