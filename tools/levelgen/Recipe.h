#pragma once
// Level recipes (assets/levels/recipes.json): a few lines per level that the tool turns into a
// finished tangle. A recipe names its rods (cells of the 3 × 3 board), its ropes (two or three ends
// each), the chained rods, the limit, and either a scramble depth with a seed or, for the hand-made
// tutorials, the exact scramble. The solution is the scramble played backwards.
#include <cstdint>
#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/Level.h"
#include "tools/levelgen/SlotModel.h"

namespace levelgen {

// Level ids the game names: the default order (0..133 without 101..112) and the challenges.
constexpr int kCatalogueSize = 144;
const std::vector<int>& DefaultOrder();  // level ids in order of play
const std::vector<int>& ChallengeIds();  // in panel order; card i unlocks after level 10 × (i + 1)
int OrderPosition(int id);               // -1 for a challenge
bool IsChallenge(int id);

struct LimitSpec {
    int mode = 0;     // GameModes: 0 none, 1 moves, 2 seconds
    int budget = -1;  // -1: from the solution length
};

struct Recipe {
    int id = -1;
    std::string name;
    std::vector<glm::ivec2> cells;
    std::vector<int> ropeEnds;
    std::vector<int> homes;  // rod each rope finishes on; default rope i on rod i
    std::vector<int> chained;
    int depth = 0;
    std::vector<Move> script;  // a hand-made scramble; empty when generated from depth and seed
    uint64_t seed = 0;
    int minTangles = 0;                        // tangled pairs the first contact check must find
    std::vector<std::pair<int, int>> tangles;  // pairs that must be among them
    LimitSpec limit;
    int moveSlack = -1;  // extra moves of the move-level variant; -1: by order position
    int minMoves = -1;   // "shortest": fewest moves the slot rules must need; -1: by order position
};

// Parses every recipe; a bad one adds "level <id>: <reason>" to `errors` and is left out.
std::vector<Recipe> ParseRecipes(const nlohmann::json& j, std::vector<std::string>& errors);
// Rules that do not need a scramble: slots, templates, the board, the catalogue, the stretch limit.
std::optional<std::string> Validate(const Recipe& r);

glm::vec3 SlotPoint(glm::ivec2 cell, int slot);
float StretchLimit(int ends);
// Longest span a rope's ends reach along the rope in this state, over its limit's share.
float WorstStretch(const SlotState& s, const std::vector<glm::ivec2>& cells, int* rope = nullptr);

struct Plan {
    std::vector<Move> scramble;
    std::vector<Move> solution;
    SlotState solved, start;
};
// A scramble for attempt `attempt` (each attempt draws from its own seed). nullopt with `why` when
// no scramble keeps to the rules.
std::optional<Plan> MakePlan(const Recipe& r, int attempt, std::string& why);

int DefaultSlack(int id);
// Fewest moves a level must need, by its place in the order: 1, 1, 2, 2, 3 for the first five, then
// 3 to position 19, 4 to 59 and 5 after. A challenge needs what the main level it unlocks after does.
int TargetMoves(int id);
GameModeInfo LimitFor(const Recipe& r, int solutionMoves);
// The animated form: every rope's ends added on its home rod, then the scramble.
Level MakeLevel(const Recipe& r, const Plan& plan, const GameModeInfo& limit);

}  // namespace levelgen
