/*
 * Turns recipe JSON into animated levels that come with a known solution. ParseRecipes reads and
 * validates the entries, MakePlan scrambles the solved position and takes the reversed scramble as
 * the solution, LimitFor sets a budget from a move count, and MakeLevel writes the plan as the
 * game's list of actions. Validation has to come first, because the later steps index rods, homes
 * and ropes without checking them again. The rod geometry is shared throughout, so the stretch
 * tests in validation, in the random search and in scripted scrambles measure the same distances.
 */
#include "tools/levelgen/Recipe.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <set>

#include "puzzle/RodGeometry.h"
#include "puzzle/RopeContactManager.h"
#include "scene/SceneLayout.h"

namespace levelgen {

namespace {

using nlohmann::json;

// The configured order as shipped (1-based level numbers), kept here as level ids.
std::vector<int> ParseOrder() {
    // The pieces join into one string, so each piece but the last must end in a comma or two
    // numbers would run together.
    static const char* kOrder =
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,72,73,114,21,122,115,22,23,116,80,81,118,24,25,"
        "117,"
        "124,26,74,27,28,119,29,30,121,31,125,126,32,33,34,35,36,37,38,123,39,40,41,42,43,44,45,128,46,47,48,"
        "49,"
        "50,127,129,51,52,53,54,130,55,56,57,58,131,59,60,132,61,62,63,133,64,65,66,134,67,68,69,70,71,75,76,"
        "77,"
        "78,79,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98,99,100,101,120";
    std::vector<int> ids;
    std::string s = kOrder;
    size_t at = 0;
    while (at < s.size()) {
        size_t comma = s.find(',', at);
        if (comma == std::string::npos) comma = s.size();
        // The order counts from 1 and ids from 0: the entry 72 becomes id 71.
        ids.push_back(std::stoi(s.substr(at, comma - at)) - 1);
        at = comma + 1;
    }
    return ids;
}

// A small counter-based generator: the same seed gives the same draws on every build and library.
struct Rng {
    uint64_t state;
    // The state steps by a fixed odd constant and the shifts and multiplications only mix the
    // output. Everything is unsigned 64-bit arithmetic that wraps, which is what makes the draws
    // the same everywhere; a standard library distribution would not promise that.
    uint64_t Next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 0 ? 0 : int(Next() % uint64_t(n)); }
};

// A missing key is fine and leaves `out` at the default the caller put there; only a value of the
// wrong type returns false.
bool ReadInt(const json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number_integer()) return false;
    out = it->get<int>();
    return true;
}

// Checks the shape of the JSON and fills `r` on the way, so after an error `r` is half filled and
// must be dropped. Whether the numbers make sense together is left to Validate. Returns the
// complaint, or nothing when the entry could be read.
std::optional<std::string> ParseOne(const json& j, Recipe& r) {
    if (!j.is_object()) return "a recipe must be an object";
    if (!j.contains("id") || !j["id"].is_number_integer()) return "\"id\" must be an integer";
    r.id = j["id"].get<int>();
    // Without a name, id 4 becomes \"Level5\", while challenge id 101 first gets an empty name and
    // then \"Challenge101\", with no shift by one.
    r.name = j.value("name", IsChallenge(r.id) ? std::string() : "Level" + std::to_string(r.id + 1));
    if (r.name.empty()) r.name = "Challenge" + std::to_string(r.id);
    if (!j.contains("rods") || !j["rods"].is_array()) return "\"rods\" must be a list of [x, y] cells";
    for (const json& c : j["rods"]) {
        if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number_integer())
            return "every rod is an [x, y] cell";
        r.cells.push_back({c[0].get<int>(), c[1].get<int>()});
    }
    if (!j.contains("ropes") || !j["ropes"].is_array()) return "\"ropes\" must list the ends of each rope";
    for (const json& e : j["ropes"]) {
        if (!e.is_number_integer()) return "\"ropes\" must list the ends of each rope";
        r.ropeEnds.push_back(e.get<int>());
    }
    for (const char* key : {"homes", "chained"}) {
        auto& list = std::string(key) == "homes" ? r.homes : r.chained;
        if (!j.contains(key)) continue;
        if (!j[key].is_array()) return std::string("\"") + key + "\" must be a list of rod names";
        for (const json& e : j[key]) {
            if (!e.is_number_integer()) return std::string("\"") + key + "\" must be a list of rod names";
            list.push_back(e.get<int>());
        }
    }
    // By default rope i finishes on rod i. With more ropes than rods this names rods that do not
    // exist, but Validate refuses that recipe before it looks at the homes.
    if (r.homes.empty())
        for (size_t i = 0; i < r.ropeEnds.size(); ++i) r.homes.push_back(int(i));
    // A number asks for a random scramble of that depth; a list is played as written. The depth
    // follows the length of the list, so an empty list ends up as depth 0 and Validate turns it
    // down.
    if (j.contains("scramble")) {
        const json& s = j["scramble"];
        if (s.is_number_integer()) {
            r.depth = s.get<int>();
        } else if (s.is_array()) {
            for (const json& m : s) {
                if (!m.is_array() || m.size() != 2 || !m[0].is_number_integer() || !m[1].is_number_integer())
                    return "a scramble move is [fromRod, toRod]";
                r.script.push_back({m[0].get<int>(), m[1].get<int>()});
            }
            r.depth = int(r.script.size());
        } else {
            return "\"scramble\" is a depth or a list of moves";
        }
    }
    int seed = r.id;
    if (!ReadInt(j, "seed", seed)) return "\"seed\" must be an integer";
    // Going through 32 bits keeps a negative seed from filling the upper half: -1 becomes
    // 4294967295.
    r.seed = uint64_t(uint32_t(seed));
    if (j.contains("knots")) {
        const json& k = j["knots"];
        if (k.is_number_integer()) {
            r.minTangles = k.get<int>();
        } else if (k.is_array()) {
            for (const json& p : k) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer())
                    return "a knot is a pair of rope indices";
                // Stored smaller index first, so the order in which the recipe names the two ropes
                // does not matter.
                r.tangles.push_back(
                    {std::min(p[0].get<int>(), p[1].get<int>()), std::max(p[0].get<int>(), p[1].get<int>())});
            }
            r.minTangles = int(r.tangles.size());
        } else {
            return "\"knots\" is a count or a list of rope pairs";
        }
    }
    if (j.contains("limit")) {
        const json& l = j["limit"];
        if (!l.is_object()) return "\"limit\" must be an object";
        const std::string mode = l.value("mode", std::string("none"));
        if (mode == "none")
            r.limit.mode = 0;
        else if (mode == "moves")
            r.limit.mode = 1;
        else if (mode == "time")
            r.limit.mode = 2;
        else
            return "limit mode \"" + mode + "\" is not none, moves or time";
        // \"auto\" leaves the budget field untouched. LimitFor works out a budget whenever the
        // field is not above 0, which is why an explicit 0 is refused below instead of silently
        // turning into an automatic one.
        if (l.contains("budget")) {
            if (l["budget"].is_number_integer())
                r.limit.budget = l["budget"].get<int>();
            else if (!(l["budget"].is_string() && l["budget"] == "auto"))
                return "a limit budget is a number or \"auto\"";
        }
        if (r.limit.mode != 0 && r.limit.budget == 0) return "a limit budget of 0 cannot be met";
    }
    if (!ReadInt(j, "moveSlack", r.moveSlack)) return "\"moveSlack\" must be an integer";
    return std::nullopt;
}

}  // namespace

const std::vector<int>& DefaultOrder() {
    static const std::vector<int> order = ParseOrder();
    return order;
}

// Two id ranges that have no place in the order: 12 ids from 101 and 10 from 134. OrderPosition
// returns -1 for them, so code that needs a position must treat them apart, as DefaultSlack does.
const std::vector<int>& ChallengeIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> v;
        for (int i = 101; i <= 112; ++i) v.push_back(i);
        for (int i = 134; i <= 143; ++i) v.push_back(i);
        return v;
    }();
    return ids;
}

int OrderPosition(int id) {
    const auto& o = DefaultOrder();
    auto it = std::find(o.begin(), o.end(), id);
    return it == o.end() ? -1 : int(it - o.begin());
}

bool IsChallenge(int id) {
    const auto& c = ChallengeIds();
    return std::find(c.begin(), c.end(), id) != c.end();
}

// Takes either an object with a \"levels\" list or the bare list. Every entry is judged on its
// own, so one bad recipe costs one error line and the rest still come through in file order.
std::vector<Recipe> ParseRecipes(const json& j, std::vector<std::string>& errors) {
    std::vector<Recipe> out;
    const json* list = j.is_object() && j.contains("levels") ? &j["levels"] : &j;
    if (!list->is_array()) {
        errors.push_back("recipes: expected {\"levels\": [...]}");
        return out;
    }
    std::set<int> ids;
    for (size_t i = 0; i < list->size(); ++i) {
        Recipe r;
        const json& e = (*list)[i];
        std::string who = e.is_object() && e.contains("id") && e["id"].is_number_integer()
                              ? "level " + std::to_string(e["id"].get<int>())
                              : "recipe " + std::to_string(i + 1);
        if (auto bad = ParseOne(e, r)) {
            errors.push_back(who + ": " + *bad);
            continue;
        }
        if (auto bad = Validate(r)) {
            errors.push_back(who + " (" + r.name + "): " + *bad);
            continue;
        }
        // The id is claimed only after the recipe has passed both checks, so a broken first recipe
        // does not block a good second one with the same id.
        if (!ids.insert(r.id).second) {
            errors.push_back(who + ": a second recipe for the same id is ignored");
            continue;
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Cells are 0.7 apart and cell 1 is the middle: cell -2 lands at -2.1, cell 1 at 0 and cell 4 at
// 2.1. The cell's y becomes the world's z, since height is the slot's.
glm::vec3 SlotPoint(glm::ivec2 cell, int slot) {
    return {float(cell.x) * 0.7f - 0.7f, RodGeometry::SlotHeight(slot), float(cell.y) * 0.7f - 0.7f};
}

float StretchLimit(int ends) {
    return ends == 2 ? RopeContactManager::kTwoEndLimit : RopeContactManager::kMultiEndLimit;
}

// Returns the largest ratio of rope span to limit, where 1 means exactly at the limit. A span is
// the sum of straight lines between ends taken in end number order, so a three-end rope counts 0
// to 1 plus 1 to 2, wherever those ends sit. `worstRope` is written only when some span is above
// zero, so the caller should preset it.
float WorstStretch(const SlotState& s, const std::vector<glm::ivec2>& cells, int* worstRope) {
    std::vector<std::vector<glm::vec3>> at(s.ropeEnds.size());
    for (size_t r = 0; r < s.ropeEnds.size(); ++r) at[r].resize(size_t(s.ropeEnds[r]));
    for (size_t rod = 0; rod < s.rods.size(); ++rod)
        for (size_t k = 0; k < s.rods[rod].size(); ++k) {
            const End& e = s.rods[rod][k];
            // The index in the rod's stack is the slot, counted from the bottom, so a move changes
            // heights as well as cells.
            at[size_t(e.rope)][size_t(e.end)] = SlotPoint(cells[rod], int(k));
        }
    float worst = 0.0f;
    for (size_t r = 0; r < at.size(); ++r) {
        float span = 0.0f;
        for (size_t e = 1; e < at[r].size(); ++e) span += glm::distance(at[r][e - 1], at[r][e]);
        const float share = span / StretchLimit(s.ropeEnds[r]);
        if (share > worst) {
            worst = share;
            if (worstRope) *worstRope = int(r);
        }
    }
    return worst;
}

// Returns the first broken rule in words, or nothing. The order matters: the rod count comes
// before anything that names a rod, and the homes are range-checked before the reach test at the
// end uses them as indices into the cells.
std::optional<std::string> Validate(const Recipe& r) {
    if (r.id < 0 || r.id >= kCatalogueSize || (OrderPosition(r.id) < 0 && !IsChallenge(r.id)))
        return "id " + std::to_string(r.id) + " is outside the level catalogue (0 to " +
               std::to_string(kCatalogueSize - 1) + ")";
    const int rods = int(r.cells.size());
    if (rods < 2 || rods > 9) return "a level has 2 to 9 rods, this one " + std::to_string(rods);
    std::set<std::pair<int, int>> cells;
    for (const auto& c : r.cells) {
        if (c.x < -2 || c.x > 4 || c.y < -2 || c.y > 4)
            return "rod cell (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") is off the board";
        if (!cells.insert({c.x, c.y}).second)
            return "two rods stand on cell (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
    }
    const int ropes = int(r.ropeEnds.size());
    if (ropes < 1 || ropes > layout::kRopeTemplateCount)
        return "a level has 1 to 9 ropes, this one " + std::to_string(ropes);
    int ends = 0;
    for (int e : r.ropeEnds) {
        if (e != 2 && e != layout::kMultiEnds) return "a rope has 2 or 3 ends, not " + std::to_string(e);
        ends += e;
    }
    if (ropes > rods)
        return "too many ropes for the slots: " + std::to_string(ropes) +
               " ropes need a rod each to finish on, there are " + std::to_string(rods) + " rods";
    // Equality is refused too, since one free slot is the least a move needs.
    if (ends >= rods * kSlots)
        return "too many ropes for the slots: " + std::to_string(ends) + " ends fill all " +
               std::to_string(rods * kSlots) + " slots, nothing could move";
    if (int(r.homes.size()) != ropes) return "\"homes\" must name one rod per rope";
    std::set<int> homes;
    for (int h : r.homes) {
        if (h < 0 || h >= rods) return "home rod " + std::to_string(h) + " does not exist";
        if (!homes.insert(h).second) return "two ropes finish on rod " + std::to_string(h);
    }
    for (int c : r.chained) {
        if (c < 0 || c >= rods) return "chained rod " + std::to_string(c) + " does not exist";
        // A chain holds the bottom end of its rod, and in the solved position only home rods carry
        // ends.
        if (!homes.count(c))
            return "chained rod " + std::to_string(c) + " is no rope's home, so its chain would hold nothing";
    }
    for (const Move& m : r.script)
        if (m.from < 0 || m.from >= rods || m.to < 0 || m.to >= rods)
            return "a scramble move names a rod that does not exist";
    if (r.depth < 1) return "the scramble needs at least one move";
    if (r.depth > 60)
        return "a scramble of " + std::to_string(r.depth) + " moves is longer than the tool plays (60)";
    // A rope's ends can only be as far apart as its rope reaches: if even the nearest other rod
    // is out of reach of every rope, no move is possible.
    SlotState solved = SlotState::Solved(rods, r.ropeEnds, r.homes, r.chained);
    // Each rope is judged alone, so a single rope that cannot reach any neighbour refuses the
    // recipe. Both points use slot 0, so the heights cancel: side by side rods are 0.7 apart,
    // diagonal ones about 0.99.
    for (int p = 0; p < ropes; ++p) {
        const int home = r.homes[size_t(p)];
        float nearest = 1e9f;
        for (int q = 0; q < rods; ++q)
            if (q != home)
                nearest = std::min(nearest, glm::distance(SlotPoint(r.cells[size_t(home)], 0),
                                                          SlotPoint(r.cells[size_t(q)], 0)));
        if (nearest > StretchLimit(r.ropeEnds[size_t(p)]))
            return "rope " + std::to_string(p) + "'s ends would be at least " +
                   std::to_string(nearest).substr(0, 4) +
                   " apart after any move, farther than its over-stretch limit " +
                   std::to_string(StretchLimit(r.ropeEnds[size_t(p)])).substr(0, 4);
    }
    (void)solved;
    return std::nullopt;
}

namespace {

// Moves that pull a rope past this share of its limit are not drawn: a rope lying over others
// needs some length to spare.
constexpr float kSafeShare = 0.85f;

// Depth-first: draw moves by weight, keep those whose undoing stays a valid solution, back up when
// stuck. `s` is the scrambled state on success.
bool Scramble(const Recipe& r, Rng& rng, SlotState& s, std::vector<Move>& scramble, int& stretchRefusals,
              int& budget) {
    // A scramble that is long enough must also pass the full check. If it fails, the search may go
    // on for up to four more moves, so depth 10 can yield 10 to 14 moves.
    if (int(scramble.size()) >= r.depth) {
        const std::vector<Move> solution = Reversed(scramble);
        const std::vector<End> ends = MovedEnds(s, solution);
        if (!CheckSolution(s, solution, true, &ends)) return true;
        if (int(scramble.size()) >= r.depth + 4) return false;
    }
    // One budget is shared by the whole recursion. Once it is below zero each level undoes its
    // move and returns, which bounds the time spent on a hopeless recipe.
    if (--budget < 0) return false;
    struct Candidate {
        Move m;
        int weight;
    };
    const int n = int(s.rods.size());
    std::vector<Candidate> candidates;
    for (int a = 0; a < n; ++a) {
        const auto& from = s.rods[size_t(a)];
        if (from.empty()) continue;
        // The chained rod keeps its bottom end for the whole level.
        if (s.locked[size_t(a)] && from.size() == 1) continue;
        for (int b = 0; b < n; ++b) {
            if (a == b || !s.CanPlace(b)) continue;
            // Taking the last move straight back would only return to the state before it.
            if (!scramble.empty() && scramble.back().to == a && scramble.back().from == b) continue;
            const auto& to = s.rods[size_t(b)];
            // Ends laid over other ropes' ends make the tangle; an empty rod is a dull move, and
            // moving the end just moved again wastes one.
            int w = to.empty() ? 2 : (to.back().rope != from.back().rope ? 8 : 4);
            if (!scramble.empty() && scramble.back().to == a) w = 1;
            candidates.push_back({{a, b}, w});
        }
    }
    while (!candidates.empty()) {
        int total = 0;
        for (auto& c : candidates) total += c.weight;
        // Weighted draw: with weights 8, 2 and 1 the total is 11, so 0 to 7 picks the first, 8 and
        // 9 the second and 10 the third. The loop stops before the last candidate, which takes
        // whatever is left.
        int pick = rng.Below(total);
        size_t k = 0;
        for (; k + 1 < candidates.size(); ++k) {
            pick -= candidates[k].weight;
            if (pick < 0) break;
        }
        const Move m = candidates[k].m;
        // Removed once drawn, so each move is tried at most once from this state and the loop must
        // end.
        candidates.erase(candidates.begin() + long(k));
        SlotState t = s;
        t.rods[size_t(m.to)].push_back(t.rods[size_t(m.from)].back());
        t.rods[size_t(m.from)].pop_back();
        if (WorstStretch(t, r.cells) > kSafeShare) {
            ++stretchRefusals;
            continue;
        }
        scramble.push_back(m);
        const std::vector<Move> solution = Reversed(scramble);
        const std::vector<End> ends = MovedEnds(t, solution);
        // Halfway states may hold a finished rod (a later move covers it); the moves must keep to
        // the strict rules all the same.
        if (!CheckSolution(t, solution, false, &ends)) {
            // The recursion works on `s` itself so that success leaves the final state there. On
            // failure the copy is put back, because the remaining candidates were built for the
            // state before this move.
            SlotState keep = s;
            s = t;
            if (Scramble(r, rng, s, scramble, stretchRefusals, budget)) return true;
            s = keep;
        }
        scramble.pop_back();
        if (budget < 0) return false;
    }
    return false;
}

}  // namespace

// The same recipe and attempt give the same plan. Another attempt changes only a random scramble,
// so repeating a failed script is pointless. On failure `why` says what went wrong; on success it
// is left alone.
std::optional<Plan> MakePlan(const Recipe& r, int attempt, std::string& why) {
    Plan plan;
    plan.solved = SlotState::Solved(int(r.cells.size()), r.ropeEnds, r.homes, r.chained);
    if (!r.script.empty()) {
        SlotState s = plan.solved;
        for (size_t i = 0; i < r.script.size(); ++i) {
            // These tests must come before the move, since taking the top of an empty rod is
            // undefined.
            if (!s.CanLift(r.script[i].from) || !s.CanPlace(r.script[i].to) ||
                r.script[i].from == r.script[i].to) {
                why = "scramble move " + std::to_string(i + 1) + " breaks a rule";
                return std::nullopt;
            }
            s.rods[size_t(r.script[i].to)].push_back(s.rods[size_t(r.script[i].from)].back());
            s.rods[size_t(r.script[i].from)].pop_back();
            int rope = -1;
            // A script may use the full limit, unlike the random search, which stops at 0.85 of
            // it. The test runs after every move because a later one could bring the ends together
            // again and hide the stretch.
            if (WorstStretch(s, r.cells, &rope) > 1.0f) {
                why = "after scramble move " + std::to_string(i + 1) + " rope " + std::to_string(rope) +
                      "'s ends would be farther apart than its over-stretch limit";
                return std::nullopt;
            }
        }
        plan.scramble = r.script;
        plan.start = s;
    } else {
        Rng rng{r.seed * 0x100000001b3ull + uint64_t(attempt) * 0x9e3779b97f4a7c15ull + uint64_t(r.id)};
        std::vector<Move> scramble;
        int stretchRefusals = 0;
        int budget = 20000;
        SlotState s = plan.solved;
        if (!Scramble(r, rng, s, scramble, stretchRefusals, budget)) {
            why = stretchRefusals > 0 && scramble.empty()
                      ? "the rods stand so far apart that scrambling would over-stretch the ropes"
                      : "no scramble of that depth keeps to the rules";
            return std::nullopt;
        }
        plan.scramble = scramble;
        plan.start = s;
    }
    plan.solution = Reversed(plan.scramble);
    const std::vector<End> ends = MovedEnds(plan.start, plan.solution);
    // Both branches meet here, so a scripted scramble faces the same full check of its solution as
    // a random one.
    if (auto bad = CheckSolution(plan.start, plan.solution, true, &ends)) {
        why = *bad;
        return std::nullopt;
    }
    return plan;
}

// In whole numbers, positions 0 to 40 give 2 spare moves, 41 to 81 give 3 and from 82 on it is 4.
// Challenges have no position and get 3.
int DefaultSlack(int id) {
    const int p = OrderPosition(id);
    if (p < 0) return 3;
    // Two spare moves over the shortest solution while the player learns, up to four late in the
    // order where the shortest path is long and one slip costs more.
    return 2 + std::min(2, p * 3 / 122);
}

// A budget above 0 in the recipe wins. Otherwise a 12-move solution at position 50 gets 12 + 3 =
// 15 moves, or 20 + 5 * 12 = 80 in time mode. Mode 0 leaves MaxValue at its default.
GameModeInfo LimitFor(const Recipe& r, int solutionMoves) {
    GameModeInfo g;
    g.LevelID_Index = r.id;
    g.Mode = r.limit.mode;
    if (r.limit.mode == 1)
        g.MaxValue = r.limit.budget > 0 ? r.limit.budget : solutionMoves + DefaultSlack(r.id);
    if (r.limit.mode == 2) g.MaxValue = r.limit.budget > 0 ? r.limit.budget : 20 + 5 * solutionMoves;
    return g;
}

// The plan must come from this same recipe, since the homes and the solved state have to agree.
Level MakeLevel(const Recipe& r, const Plan& plan, const GameModeInfo& limit) {
    Level level;
    level.name = r.name + "Anim";
    level.GameModeInfo = limit;
    for (size_t i = 0; i < r.cells.size(); ++i) {
        StickData s;
        s.X_Position = r.cells[i].x;
        s.Y_Position = r.cells[i].y;
        s.IsLocked = std::find(r.chained.begin(), r.chained.end(), int(i)) != r.chained.end();
        level.StickDatas.push_back(s);
    }
    // An action whose two rods are equal puts an end down on its home: a two-end rope 0 with home
    // 3 gives {3, 3, 0} twice. These come first, so that the scramble moves have ends to lift.
    for (size_t p = 0; p < r.ropeEnds.size(); ++p)
        for (int e = 0; e < r.ropeEnds[p]; ++e) level.ActionDatas.push_back({r.homes[p], r.homes[p], int(p)});
    // The scramble holds only rods, while an action also names the rope. Replaying it from the
    // solved state tells which rope's end is on top at each move, so the stacks must be updated
    // after every action.
    SlotState s = plan.solved;
    for (const Move& m : plan.scramble) {
        const End end = s.rods[size_t(m.from)].back();
        level.ActionDatas.push_back({m.from, m.to, end.rope});
        s.rods[size_t(m.to)].push_back(end);
        s.rods[size_t(m.from)].pop_back();
    }
    return level;
}

}  // namespace levelgen
