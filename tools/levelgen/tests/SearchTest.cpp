// The shortest-solution search and the pace proof, on small levels settled in the real game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/levelgen/Checks.h"
#include "tools/levelgen/Harness.h"
#include "tools/levelgen/Recipe.h"
#include "tools/levelgen/Search.h"

namespace {

using namespace levelgen;
using nlohmann::json;

// One rope on three rods in a row, scrambled by hand, settled through the game.
LoadedLevel Settled(const json& recipe, std::vector<Move>& solution) {
    std::vector<std::string> errors;
    const std::vector<Recipe> recipes = ParseRecipes(json::array({recipe}), errors);
    EXPECT_EQ(recipes.size(), 1u) << (errors.empty() ? "" : errors[0]);
    if (recipes.empty()) return {};
    std::string why;
    const auto plan = MakePlan(recipes[0], 0, why);
    EXPECT_TRUE(plan) << why;
    if (!plan) return {};
    solution = plan->solution;
    const SettleResult s =
        Settle(MakeLevel(recipes[0], *plan, LimitFor(recipes[0], int(solution.size()))), recipes[0].name);
    EXPECT_TRUE(s.ok) << s.why;
    return s.snapshot;
}

const json kRow = {{"id", 1}, {"rods", {{0, 1}, {1, 1}, {2, 1}}}, {"ropes", {2}}, {"homes", {0}}};

// The scramble carries rod 0's top end to rod 1 and on to rod 2; undone it takes two moves, but
// either end can fly straight to the other in one.
TEST(Search, FindsTheOneMoveAnswerUnderATwoMoveRecipe) {
    json recipe = kRow;
    recipe["scramble"] = {{0, 1}, {1, 2}};
    std::vector<Move> stored;
    const LoadedLevel level = Settled(recipe, stored);
    ASSERT_EQ(stored, (std::vector<Move>{{2, 1}, {1, 0}}));
    ASSERT_TRUE(Prove(level, stored).passed);

    const SearchResult r = FindShortest(level, int(stored.size()));
    ASSERT_TRUE(r.why.empty()) << r.why;
    EXPECT_EQ(r.ruleBound, 1);
    EXPECT_EQ(r.shortest, 1);
    EXPECT_EQ(r.exhaustiveDepth, 1);
    EXPECT_FALSE(r.timedOut);
    const std::vector<std::vector<Move>> both{{{0, 2}}, {{2, 0}}};
    EXPECT_EQ(r.found, both) << "every one-move answer, in the order searched";
    EXPECT_GE(r.played, 1u);
    EXPECT_TRUE(Prove(level, r.found[0]).passed) << "what the search found passes when replayed";
}

// With nothing shorter than the stored solution, the search says so and how deep it looked.
TEST(Search, ReportsTheStoredSolutionAsShortestWhenNothingShorterPasses) {
    json recipe = kRow;
    recipe["id"] = 2;
    recipe["ropes"] = {2, 2};
    recipe["homes"] = {0, 2};
    recipe["scramble"] = {{0, 1}, {2, 1}, {0, 2}};
    std::vector<Move> stored;
    const LoadedLevel level = Settled(recipe, stored);
    ASSERT_EQ(stored.size(), 3u);
    const int bound = RuleDistance(SlotsOf(level), 3);
    const SearchResult r = FindShortest(level, 3);
    ASSERT_TRUE(r.why.empty()) << r.why;
    EXPECT_EQ(r.ruleBound, bound);
    if (r.shortest < 0) {
        EXPECT_EQ(r.exhaustiveDepth, 2) << "every sequence of up to two moves was ruled out or played";
    } else {
        EXPECT_GE(r.shortest, bound);
        EXPECT_LT(r.shortest, 3);
    }
}

// A timed level whose clock a brisk player beats and a slow one does not: verify rejects it and
// names the first pace at which it fails.
TEST(Verify, RejectsALevelThatPassesAtOnePaceAndFailsAtAnother) {
    json recipe = kRow;
    recipe["id"] = 3;
    recipe["scramble"] = {{0, 1}, {1, 2}};
    recipe["limit"] = {{"mode", "time"}, {"budget", 5}};
    std::vector<Move> stored;
    const LoadedLevel level = Settled(recipe, stored);
    ASSERT_EQ(level.GameModeInfo.Mode, 2);
    ASSERT_TRUE(Prove(level, stored, kSearchPace).passed) << "a brisk player beats the clock";
    std::string first;
    for (const Pace& pace : PaceSet())
        if (!Prove(level, stored, pace).passed) {
            first = pace.Text();
            break;
        }
    ASSERT_FALSE(first.empty()) << "some pace of the set runs out of time";

    ShippedLevel shipped{"Level4.json", level, stored, {}};
    const json r = VerifyOne(shipped, nullptr, false);
    EXPECT_FALSE(r.value("ok", true));
    const std::string why = r.value("why", std::string());
    EXPECT_EQ(why.rfind("fails " + first + ": ", 0), 0u) << why;
    EXPECT_NE(why.find("limit ran out"), std::string::npos) << why;
    EXPECT_TRUE(VerifyOne(shipped, nullptr, true).value("ok", false))
        << "at the brisk pace alone the level passes, which is why one pace is not enough";
}

}  // namespace
