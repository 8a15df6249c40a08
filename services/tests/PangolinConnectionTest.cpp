/*
 * Checks how PangolinConnection's getters turn remote configuration text into game settings. The
 * tests read the defaults first, then push texts through Remote and read the same getters again,
 * covering key names, number parsing, switches and later changes. The configuration is one shared
 * instance, so the table-driven tests clear it before each case to stop an earlier value from
 * hiding a wrong result. Values of different types are wrapped in JSON where one table has to hold
 * them all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/claimx3AB.h"
#include "services/PangolinConnection.h"
#include "services/tests/FacadeFixture.h"

namespace {

using nlohmann::json;
using PC = PangolinConnection;

// Splits comma-separated text into integers, so "10,15" gives {10, 15} and an empty text gives an
// empty list. A piece that does not start with a number, such as the gap in "1,,2", makes
// std::stoi throw and fails the test. Trailing characters after a number are ignored, so this
// helper does not prove that the text is strictly formed.
std::vector<int> SplitInts(const std::string& text) {
    std::vector<int> out;
    std::stringstream s(text);
    std::string piece;
    while (std::getline(s, piece, ',')) out.push_back(std::stoi(piece));
    return out;
}

// --- Remote configuration -------------------------------------------------------------------------

TEST_F(FacadeFixture, DefaultListsHaveTheirFullLength) {
    std::vector<int> ids = SplitInts(PC::GetLevelIDs());
    // Asserted rather than expected, because the checks below take the first twenty entries and
    // index 20 directly.
    ASSERT_EQ(ids.size(), 122u);
    std::set<int> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size()) << "a level id appears twice";
    // Ids 1 to 134 without the twelve from 102 to 113 leave 134 - 12 = 122, which matches the
    // length above.
    std::set<int> expected;
    for (int id = 1; id <= 134; ++id)
        if (id < 102 || id > 113) expected.insert(id);
    EXPECT_EQ(unique, expected);
    // The set comparison ignores order, so the order is pinned separately here: 1 to 20 in
    // sequence, then a jump to 72, with 120 at the very end.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 20),
              SplitInts("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"));
    EXPECT_EQ(ids[20], 72);
    EXPECT_EQ(ids.back(), 120);

    std::vector<int> costs = SplitInts(PC::GetChallengesCosts());
    ASSERT_EQ(costs.size(), 22u);
    EXPECT_EQ(std::vector<int>(costs.begin(), costs.begin() + 9),
              SplitInts("250,700,1000,1500,1500,1500,1500,1500,2000"));
    // Starts at index 8, the last entry of the prefix just compared, so the ninth through the
    // twenty-second cost must all be 2000.
    EXPECT_TRUE(std::all_of(costs.begin() + 8, costs.end(), [](int c) { return c == 2000; }));

    EXPECT_EQ(SplitInts(PC::GetBarSize()), SplitInts("10,15,20,30,40,50,60"));
    // The claim layout defaults to the first member of its enumeration, by name.
    EXPECT_EQ(PC::GetClaimx3Type(), ToString(static_cast<claimx3AB>(0)));
    EXPECT_EQ(SplitInts(PC::GetFirstChestProbability()), SplitInts("50,75"));
    EXPECT_EQ(SplitInts(PC::GetRestOfChestProbability()), SplitInts("10,75"));
}

// Each getter reads its own key: a configured value (never the default) comes through, typed.
TEST_F(FacadeFixture, EveryGetterReadsItsOwnKey) {
    // Each getter returns its own type, so the lambda wraps the result in JSON and a single table
    // can hold strings, numbers and booleans.
    struct Case {
        const char* key;
        const char* text;
        std::function<json()> get;
        json want;
    };
    // A new getter needs a row whose value differs from its default, or the loop rejects the row.
    // JSON equality tells the text "8" from the number 8, but treats 900 and 900.0 as equal, so a
    // change between int and float is not caught here.
    const std::vector<Case> cases = {
        {"level_index", "3,1,2", [] { return json(PC::GetLevelIDs()); }, "3,1,2"},
        {"bar_reduce_speed", "8", [] { return json(PC::GetBarReduceSpeed()); }, 8},
        {"combo_point_multiplier", "4", [] { return json(PC::GetComboMultiplier()); }, 4},
        {"delay_between_combo_ms", "900", [] { return json(PC::GetDelayBetweenComboByMs()); }, 900.0},
        {"reduce_bar_delay_ms", "700", [] { return json(PC::GetReduceBarDelayByMs()); }, 700.0},
        {"bar_size", "1,2", [] { return json(PC::GetBarSize()); }, "1,2"},
        {"claimx3_type", "getx3", [] { return json(PC::GetClaimx3Type()); }, "getx3"},
        {"challenge_level_costs", "9,9", [] { return json(PC::GetChallengesCosts()); }, "9,9"},
        {"interstitial_placement", "level_end", [] { return json(PC::GetInterstitialPlacement()); },
         "level_end"},
        {"endgame_coin", "9", [] { return json(PC::GetEndGameCoin()); }, 9},
        {"gift_experience", "11", [] { return json(PC::GetGiftExperience()); }, 11},
        {"opennow_environment", "2500", [] { return json(PC::GetOpenNowEnvironmentCoin()); }, 2500},
        {"opennow_stick", "1200", [] { return json(PC::GetOpenNowStickCoin()); }, 1200},
        {"show_int_after_fail", "false", [] { return json(PC::IsShowInterstitialFailPanel()); }, false},
        {"chest_mode", "true", [] { return json(PC::GetChestMode()); }, true},
        {"opennow_rope", "1300", [] { return json(PC::GetOpenNowRopeCoin()); }, 1300},
        {"gift_skiptext_interval", "4", [] { return json(PC::GetGiftSkipTextInterval()); }, 4.0},
        {"ad_interval", "45", [] { return json(PC::GetAdInterval()); }, 45},
        {"interstitial_start_level", "3", [] { return json(PC::GetInterstitialStartLevel()); }, 3},
        {"getx3_skiptext_interval", "2", [] { return json(PC::GetClaimSkipTextInterval()); }, 2.0},
        {"move_levels", "true", [] { return json(PC::GetRemoteMoveLevels()); }, true},
        {"repeat_max_level", "55", [] { return json(PC::GetRepeatLastLevel()); }, 55},  // the reader clamps
        {"rewarded_coin", "300", [] { return json(PC::GetRewardedVideoCoinValue()); }, 300},
        {"animation", "true", [] { return json(PC::GetAnimationPlay()); }, true},
        {"stick_outline", "false", [] { return json(PC::GetStickOutlineEnabled()); }, false},
        {"challenge_mode", "false", [] { return json(PC::GetTapToStartAB()); }, false},
        {"mechanic_progress", "true", [] { return json(PC::GetMechanicProgressActive()); }, true},
        {"giftbox_open_first", "true", [] { return json(PC::GetGiftBoxOpeningAB()); }, true},
        {"first_chest_probability", "20,30", [] { return json(PC::GetFirstChestProbability()); }, "20,30"},
        {"rest_of_chest_probability", "5,6", [] { return json(PC::GetRestOfChestProbability()); }, "5,6"},
        {"show_rate_us_android", "true", [] { return json(PC::GetShowRateUsAndroid()); }, true},
        {"theme", "christmast", [] { return json(PC::GetTheme()); }, "christmast"},
        {"map_mode", "environment_map", [] { return json(PC::GetMapMode()); }, "environment_map"},
    };
    for (const Case& c : cases) {
        // Clearing leaves only this row's key configured afterwards. A getter that reads some
        // other key would then still return its default and fail the second check.
        pangolin::RemoteConfig::GetInstance().Clear();
        json before = c.get();
        EXPECT_NE(before, c.want) << c.key << ": pick a configured value that is not the default";
        Remote({{c.key, c.text}});
        EXPECT_EQ(c.get(), c.want) << c.key;
    }
}

// Numbers are read in the invariant form: a comma is not a decimal separator, and an integer key does
// not take a fraction. Bad texts give the default; the facade never invents a value.
TEST_F(FacadeFixture, RemoteNumbersParseInvariantly) {
    struct Case {
        const char* text;
        float delayMs;   // "delay_between_combo_ms", int read as float, default 1500
        int adInterval;  // "ad_interval", default 30
    };
    // Both keys are parsed as integers, so "1.5" is refused even for the delay, which is returned
    // as a float. Surrounding spaces and a leading sign are accepted, while an exponent is not.
    // 2147483648 is one above the largest 32-bit int and gives the default instead of wrapping to
    // a negative number.
    const Case cases[] = {
        {"1.5", 1500, 30}, {"1,5", 1500, 30}, {" 40 ", 40, 40}, {"+12", 12, 12},
        {"-3", -3, -3},    {"4e2", 1500, 30}, {"", 1500, 30},   {"2147483648", 1500, 30},
    };
    for (const Case& c : cases) {
        pangolin::RemoteConfig::GetInstance().Clear();
        Remote({{"delay_between_combo_ms", c.text}, {"ad_interval", c.text}});
        EXPECT_EQ(PC::GetDelayBetweenComboByMs(), c.delayMs) << '"' << c.text << '"';
        EXPECT_EQ(PC::GetAdInterval(), c.adInterval) << '"' << c.text << '"';
    }
    // Keys the game reads as floats directly through the client, like the consent screens' delay.
    Remote({{"delay_after_idfa", "1,5"}});
    // With the comma form refused, the result is the fallback passed in the call, 0.5, and not 1
    // from a partial read.
    EXPECT_EQ(pangolin::RemoteConfig::GetInstance().GetFloat("delay_after_idfa", 0.5f), 0.5f);
    Remote({{"delay_after_idfa", "1.5"}});
    EXPECT_EQ(pangolin::RemoteConfig::GetInstance().GetFloat("delay_after_idfa", 0.5f), 1.5f);
}

// The two switches have opposite defaults, which separates a refused text from one read as false.
// "yes" leaves chest_mode false and stick_outline true, whereas "False" turns both off. Letter
// case does not matter.
TEST_F(FacadeFixture, RemoteSwitchesAcceptOnlyTrueAndFalse) {
    struct Case {
        const char* text;
        bool chestMode;     // default false
        bool stickOutline;  // default true
    };
    const Case cases[] = {{"true", true, true}, {"False", false, false}, {"TRUE", true, true},
                          {"1", false, true},   {"yes", false, true},    {"", false, true}};
    for (const Case& c : cases) {
        pangolin::RemoteConfig::GetInstance().Clear();
        Remote({{"chest_mode", c.text}, {"stick_outline", c.text}});
        EXPECT_EQ(PC::GetChestMode(), c.chestMode) << '"' << c.text << '"';
        EXPECT_EQ(PC::GetStickOutlineEnabled(), c.stickOutline) << '"' << c.text << '"';
    }
}

TEST_F(FacadeFixture, GettersFollowLaterConfigurationChanges) {
    Remote({{"opennow_rope", "1100"}});
    EXPECT_EQ(PC::GetOpenNowRopeCoin(), 1100);
    // There is no Clear in between: the later value has to replace the earlier one, and a getter
    // that kept its first result would still return 1100.
    Remote({{"opennow_rope", "900"}});
    EXPECT_EQ(PC::GetOpenNowRopeCoin(), 900);
}

}  // namespace
