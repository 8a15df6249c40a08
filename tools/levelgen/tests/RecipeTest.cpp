#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "tools/levelgen/Recipe.h"
#include "tools/levelgen/SlotModel.h"

namespace {

using namespace levelgen;
using nlohmann::json;

json Base() {
    return {{"id", 10}, {"rods", {{0, 0}, {1, 0}, {2, 0}}}, {"ropes", {2, 2}}, {"scramble", 5}, {"seed", 3}};
}

TEST(Recipes, BadRecipesAreRejectedWithTheLevelAndTheReason) {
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
    json good = Base();
    good["id"] = 11;
    list.push_back(good);
    std::vector<std::string> errors;
    std::vector<Recipe> recipes = ParseRecipes(json{{"levels", list}}, errors);
    ASSERT_EQ(recipes.size(), 1u) << "the good recipe is still made";
    EXPECT_EQ(recipes[0].id, 11);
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
    std::set<int> all(DefaultOrder().begin(), DefaultOrder().end());
    all.insert(ChallengeIds().begin(), ChallengeIds().end());
    EXPECT_EQ(all.size(), size_t(kCatalogueSize));
    EXPECT_EQ(*all.rbegin(), kCatalogueSize - 1);
}

TEST(Recipes, AScrambleIsUndoneByItsSolutionAndRepeatsForTheSameSeed) {
    for (int ropes = 2; ropes <= 4; ++ropes) {
        json j = {{"id", 20 + ropes}, {"rods", {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}}}, {"ropes", json::array()},
                  {"chained", {0}}, {"scramble", 12}, {"seed", 5}};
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
        SlotState s = a->start;
        for (const Move& m : a->solution) ASSERT_TRUE(Apply(s, m, true));
        EXPECT_TRUE(s.AllGone());
        // The chained rod never gives up its bottom end.
        EXPECT_FALSE(a->start.rods[0].empty());
        EXPECT_EQ(a->start.rods[0].front(), (End{0, 0}));
        // The search never needs more moves than the solution.
        LowerBound lb = SearchShortest(a->start, int(a->solution.size()), 200000);
        if (lb.moves >= 0) {
            EXPECT_LE(lb.moves, int(a->solution.size()));
        }
    }
}

TEST(SlotModel, RulesOfAMove) {
    // rod 0: a a b, rod 1: b (chained), rod 2: empty
    SlotState s = SlotState::Solved(3, {2, 2}, {0, 1}, {1});
    s.rods = {{{0, 0}, {0, 1}, {1, 0}}, {{1, 1}}, {}};
    EXPECT_FALSE(Apply(s, {1, 2}, false)) << "the chained end alone on its rod stays";
    SlotState t = s;
    ASSERT_TRUE(Apply(t, {0, 1}, false));
    EXPECT_TRUE(t.rods[1].empty()) << "rod 1 held all of rope 1 and finished";
    EXPECT_TRUE(t.rods[0].empty()) << "rod 0 was left with all of rope 0 and finished too";
    EXPECT_FALSE(t.locked[1]);
    EXPECT_TRUE(t.AllGone());
    EXPECT_EQ(SearchShortest(s, 4, 1000).moves, 1);
    s.rods[2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_FALSE(Apply(s, {0, 2}, false)) << "a full rod takes nothing";
}

}  // namespace
