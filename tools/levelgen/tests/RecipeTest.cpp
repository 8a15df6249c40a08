/*
 * Checks the level generator from recipe JSON to playable stacks and stored files. Recipes are
 * parsed into a list plus error texts, a recipe becomes a plan with a start state and a solution,
 * and that solution is replayed move by move on slot states. The last test goes the other way: it
 * writes a level to disk, reads it back and rebuilds the slot state from it. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "tools/levelgen/Harness.h"
#include "tools/levelgen/LevelFiles.h"
#include "tools/levelgen/Recipe.h"
#include "tools/levelgen/SlotModel.h"

namespace {

using namespace levelgen;
using nlohmann::json;

// Three rods in a row and two ropes of two ends each. This recipe has to stay valid by itself,
// because each bad case changes it by its patch alone and is then blamed on that patch.
json Base() {
    return {{"id", 10}, {"rods", {{0, 0}, {1, 0}, {2, 0}}}, {"ropes", {2, 2}}, {"scramble", 5}, {"seed", 3}};
}

TEST(Recipes, BadRecipesAreRejectedWithTheLevelAndTheReason) {
    // `what` only labels a failure, `patch` replaces whole top-level keys of the base recipe, and
    // `reason` is a fragment to find in the error text.
    struct Case {
        const char* what;
        json patch;
        const char* reason;
    };
    const Case cases[] = {
        {"more ropes than rods", {{"ropes", {2, 2, 2, 2}}}, "too many ropes for the slots"},
        {"rods out of reach", {{"rods", {{-2, 1}, {4, 1}}}, {"ropes", {2}}}, "over-stretch limit"},
        {"id past the catalogue", {{"id", 144}}, "outside the level catalogue"},
        {"four-end rope", {{"ropes", {4, 2}}}, "2 or 3 ends"},
        {"chain on an empty rod", {{"chained", {2}}}, "no rope's home"},
        {"two rods on a cell", {{"rods", {{0, 0}, {0, 0}, {2, 0}}}}, "two rods stand on cell"},
    };
    json list = json::array();
    for (const Case& c : cases) {
        json r = Base();
        r.update(c.patch);
        list.push_back(r);
    }
    // Placed after all the bad recipes, so it also shows that a rejection does not stop the
    // parsing of later entries.
    json good = Base();
    good["id"] = 11;
    list.push_back(good);
    std::vector<std::string> errors;
    std::vector<Recipe> recipes = ParseRecipes(json{{"levels", list}}, errors);
    ASSERT_EQ(recipes.size(), 1u) << "the good recipe is still made";
    EXPECT_EQ(recipes[0].id, 11);
    // One error per bad recipe, in input order; the loop below pairs them by index and would read
    // past the end if this count were short.
    ASSERT_EQ(errors.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NE(errors[i].find("level "), std::string::npos) << cases[i].what;
        EXPECT_NE(errors[i].find(cases[i].reason), std::string::npos) << cases[i].what << ": " << errors[i];
    }
}

TEST(Recipes, TheCatalogueIsTheOrderAndTheChallenges) {
    EXPECT_EQ(DefaultOrder().size(), 122u);
    EXPECT_EQ(ChallengeIds().size(), 22u);
    EXPECT_EQ(OrderPosition(6), 6);
    EXPECT_EQ(OrderPosition(71), 20);
    EXPECT_EQ(OrderPosition(79), 29);
    // The set drops duplicates. If its size is N and its largest id is N - 1, the ids run from 0
    // without a gap, provided none is negative.
    std::set<int> all(DefaultOrder().begin(), DefaultOrder().end());
    all.insert(ChallengeIds().begin(), ChallengeIds().end());
    EXPECT_EQ(all.size(), size_t(kCatalogueSize));
    EXPECT_EQ(*all.rbegin(), kCatalogueSize - 1);
}

TEST(Recipes, AScrambleIsUndoneByItsSolutionAndRepeatsForTheSameSeed) {
    for (int ropes = 2; ropes <= 4; ++ropes) {
        json j = {{"id", 20 + ropes},       {"rods", {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}}},
                  {"ropes", json::array()}, {"chained", {0}},
                  {"scramble", 12},         {"seed", 5}};
        // Rope 1 gets three ends and the others two, so four ropes make 2 + 3 + 2 + 2 = 9 ends on
        // five rods.
        for (int r = 0; r < ropes; ++r) j["ropes"].push_back(r == 1 ? 3 : 2);
        std::vector<std::string> errors;
        auto recipes = ParseRecipes(json::array({j}), errors);
        ASSERT_EQ(recipes.size(), 1u) << (errors.empty() ? "" : errors[0]);
        std::string why;
        auto a = MakePlan(recipes[0], 0, why);
        ASSERT_TRUE(a) << why;
        auto b = MakePlan(recipes[0], 0, why);
        ASSERT_TRUE(b);
        EXPECT_EQ(a->scramble, b->scramble);
        EXPECT_GE(a->scramble.size(), 6u);
        // Replayed on a copy, since the untouched start is still needed for the chained rod and
        // the search below.
        SlotState s = a->start;
        for (const Move& m : a->solution) ASSERT_TRUE(Apply(s, m, true));
        EXPECT_TRUE(s.AllGone());
        // The chained rod never gives up its bottom end.
        EXPECT_FALSE(a->start.rods[0].empty());
        EXPECT_EQ(a->start.rods[0].front(), (End{0, 0}));
        // The search never needs more moves than the solution.
        LowerBound lb = SearchShortest(a->start, int(a->solution.size()), 200000);
        // A negative count gives no length to compare, so the bound is checked only when the
        // search returns one.
        if (lb.moves >= 0) {
            EXPECT_LE(lb.moves, int(a->solution.size()));
        }
    }
}

TEST(SlotModel, RulesOfAMove) {
    // rod 0: a a b, rod 1: b (chained), rod 2: empty
    SlotState s = SlotState::Solved(3, {2, 2}, {0, 1}, {1});
    // Replaces the solved stacks but keeps the rope sizes and the lock on rod 1. Each entry is a
    // rope and one of its ends, listed from the bottom up, so the last one is the top.
    s.rods = {{{0, 0}, {0, 1}, {1, 0}}, {{1, 1}}, {}};
    EXPECT_FALSE(Apply(s, {1, 2}, false)) << "the chained end alone on its rod stays";
    // The move is tried on a copy because the search further down starts from the same position
    // and must find this single move.
    SlotState t = s;
    ASSERT_TRUE(Apply(t, {0, 1}, false));
    EXPECT_TRUE(t.rods[1].empty()) << "rod 1 held all of rope 1 and finished";
    EXPECT_TRUE(t.rods[0].empty()) << "rod 0 was left with all of rope 0 and finished too";
    EXPECT_FALSE(t.locked[1]);
    EXPECT_TRUE(t.AllGone());
    EXPECT_EQ(SearchShortest(s, 4, 1000).moves, 1);
    // Only the number of entries matters here: four fill the rod. Rod 0 could give up its top end
    // in the move above, so the refusal comes from the target.
    s.rods[2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_FALSE(Apply(s, {0, 2}, false)) << "a full rod takes nothing";
}

// A stored level carries its knots beside its solution, and its slots read back as the stacks the
// knot proof plays from: a three-end rope counted by its ends, a chained rod kept chained.
TEST(ShippedFiles, KnotsAndSlotsComeBackFromTheFile) {
    LoadedLevel level;
    level.name = "Level7";
    level.GameModeInfo.LevelID_Index = 6;
    for (int rod = 0; rod < 3; ++rod) {
        RodData r;
        r.RodName = rod;
        r.RodPosition = {0.7f * float(rod) - 0.7f, 0.033f, 0.0f};
        r.Paths.resize(4);
        level.Rods.push_back(r);
    }
    // rod 0: rope 1, rope 0 on top; rod 1 (chained): rope 1; rod 2: rope 1, rope 0
    auto fill = [&](int rod, std::vector<int> ropes) {
        // Slots fill from the bottom and store only the rope, not which of its ends sits there;
        // slots beyond the list keep their defaults.
        for (size_t k = 0; k < ropes.size(); ++k) level.Rods[size_t(rod)].Paths[k] = {true, ropes[k]};
    };
    fill(0, {1, 0});
    fill(1, {1});
    fill(2, {1, 0});
    level.Rods[1].IsLocked = true;
    for (int rope = 0; rope < 2; ++rope) {
        RopeData d;
        d.RopeIndex = rope;
        // The number of handles is what tells a three-end rope from a two-end one after reading;
        // their positions and rotations are just placeholders.
        const int ends = rope == 1 ? 3 : 2;
        for (int e = 0; e < ends; ++e) {
            d.RopeHandlePositions.push_back(glm::vec3(0.0f));
            d.RopeHandleRotations.push_back(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
        level.Ropes.push_back(d);
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "levelgen-files-test";
    // Files left by an aborted run would be read as extra levels. The directory is then gone, so
    // the write has to create it.
    std::filesystem::remove_all(dir);
    // The knot is given as 1, 0 to show that it comes back sorted. The moves are compared as
    // stored data and never played; they would not clear this level.
    ASSERT_TRUE(WriteSnapshot(dir / "Level7.json", level, {{2, 1}, {0, 2}}, {{1, 0}}));
    std::vector<std::string> errors;
    const std::vector<ShippedLevel> read = ReadShipped(dir, errors);
    // Removed before the assertions, which leave the test at once when they fail.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].solution, (std::vector<Move>{{2, 1}, {0, 2}}));
    EXPECT_EQ(read[0].knots, (std::vector<std::pair<int, int>>{{0, 1}}))
        << "a knot reads back as a sorted pair";

    // Ends are numbered by scanning rods in order, each from the bottom: rope 1 gets end 0 on rod
    // 0, end 1 on rod 1 and end 2 on rod 2.
    const SlotState s = SlotsOf(read[0].level);
    EXPECT_EQ(s.ropeEnds, (std::vector<int>{2, 3}));
    EXPECT_EQ(s.rods[0], (std::vector<End>{{1, 0}, {0, 0}}));
    EXPECT_EQ(s.rods[2], (std::vector<End>{{1, 2}, {0, 1}})) << "ends of a rope count on in slot order";
    EXPECT_TRUE(s.locked[1]);
    EXPECT_FALSE(s.CanLift(1)) << "the chained end alone on its rod stays";
    // Rod 0 mixes ropes 1 and 0, so no rope is complete there and the result is -1.
    EXPECT_EQ(s.CompleteRope(0), -1);
}

}  // namespace
