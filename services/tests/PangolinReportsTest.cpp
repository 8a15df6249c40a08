/*
 * Checks what each PangolinConnection report puts into the analytics queue. A test sets the level,
 * clock or coin balance, calls a report, then takes the queued request and compares its address,
 * name, level and parameters with a table row. Events and coin transactions use different
 * addresses and fields, so each has its own comparison. Taking a request also marks it as seen, so
 * every send has to be followed by a take before the next one is judged. The last cases of each
 * group remove the game controller or the preferences and expect a report all the same.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/PangolinConnection.h"
#include "services/tests/FacadeFixture.h"

namespace {

using nlohmann::json;
using PC = PangolinConnection;
using Pairs = std::vector<std::pair<std::string, json>>;

// The event table is built once while the tests change the level, so the real name can only be
// filled in when a row is compared.
constexpr const char* kLevel = "@level";  // stands for the current level asset's name

// One expected event together with the call that produces it. ExpectEvent never calls send, so a
// caller that has already sent its report may leave it null.
struct Report {
    std::function<void()> send;
    const char* name;
    // Order counts within each list, because Slots returns parameters by slot number. Slots reads
    // four slots per kind, so a longer list could never match.
    Pairs strings, ints, doubles;
};

class Reports : public FacadeFixture {
protected:
    void SetUp() override {
        FacadeFixture::SetUp();
        // Four levels let the tests select indexes 0 to 3, each with a name of its own.
        UseLevels({"Level_1", "Level_2", "Level_3", "Level_4"});
    }

    // A level catalogue of named assets played in order, so LevelID names a real asset.
    void UseLevels(const std::vector<std::string>& names) {
        // Emptied first so that another call replaces the catalogue instead of adding to it.
        levelManager.mLoadedLevels.clear();
        std::string order;
        for (size_t i = 0; i < names.size(); ++i) {
            auto level = std::make_shared<LoadedLevel>();
            level->name = names[i];
            // The index stored in the level counts from 0, while the order text built below counts
            // from 1. Four names give indexes 0 to 3 and the order "1,2,3,4".
            level->GameModeInfo.LevelID_Index = int(i);
            levelManager.mLoadedLevels.push_back(level);
            order += (i ? "," : "") + std::to_string(i + 1);
        }
        levelManager.CreateLevelIndexes(order);
    }

    // Here level is the number as reported, so callers pass the current index plus one, and
    // levelID is the asset name that replaces the placeholder.
    void ExpectEvent(const Queued& q, const Report& r, int level, const std::string& levelID) {
        // Takes the pairs by value, so the replacement happens in a copy and the shared table
        // keeps its placeholder for the next level.
        auto resolve = [&](Pairs p) {
            for (auto& [k, v] : p)
                if (v == kLevel) v = levelID;
            return p;
        };
        EXPECT_EQ(q.url, "/v2/event") << r.name;
        EXPECT_EQ(q.data["type"], r.name);
        EXPECT_EQ(q.data["level"], level) << r.name;
        // Whole lists are compared, so an unexpected extra parameter fails just as a missing one
        // does. A row with empty lists therefore states that the event carries no parameters.
        EXPECT_EQ(q.Slots("string"), resolve(r.strings)) << r.name;
        EXPECT_EQ(q.Slots("int"), r.ints) << r.name;
        EXPECT_EQ(q.Slots("double"), r.doubles) << r.name;
    }
};

const std::vector<Report>& AllEvents() {
    // Reports without arguments are stored directly, and lambdas fix the arguments of the others.
    // Slot order is part of each row: ChallengeOpened puts "from" before "challenge_type", while
    // ChallengeRetryClicked puts it after. The flag given to ChallengeMaybeLater is expected as
    // the text "True" or "False", not as a JSON boolean.
    static const std::vector<Report> reports = {
        {PC::LevelStarted, "level_started", {{"LevelID", kLevel}}, {}, {}},
        {PC::LevelFailedRemote, "level_failed", {{"LevelID", kLevel}}, {}, {}},
        {PC::HapticEnabled, "haptick_enabled", {}, {}, {}},
        {PC::HapticDisabled, "haptick_disabled", {}, {}, {}},
        {PC::SoundEnabled, "sound_enabled", {}, {}, {}},
        {PC::SoundDisabled, "sound_disabled", {}, {}, {}},
        {PC::SkipLevelTapped, "skip_tapped", {}, {}, {}},
        {PC::RemoveLocksTapped, "remove_locks_tapped", {}, {}, {}},
        {PC::RestartTapped, "restart_tapped", {}, {}, {}},
        {PC::RewardedGiftBoxTapped, "rw_giftbox_tapped", {}, {}, {}},
        {PC::RewardedGiftBoxSkipped, "rw_giftbox_skipped", {}, {}, {}},
        {PC::LevelCompletedClaimx3Tapped, "level_completed_claimx3_tapped", {}, {}, {}},
        {PC::LevelCompletedClaimx3Skipped, "level_completed_claimx3_skipped", {}, {}, {}},
        {PC::RewardedAdImpression, "rw_ad_impression", {}, {}, {}},
        {PC::InterstitialAdImpression, "int_ad_impression", {}, {}, {}},
        {PC::RewardedAdCompleted, "rw_ad_completed", {}, {}, {}},
        {PC::RewardedAdSkipped, "rw_ad_skipped", {}, {}, {}},
        {PC::BannerAdTapped, "banner_ad_tapped", {}, {}, {}},
        {PC::InterstitialAdTapped, "int_ad_tapped", {}, {}, {}},
        {PC::RewardedAdTapped, "rw_ad_tapped", {}, {}, {}},
        {PC::RopeStoreTapped, "rope_store_tapped", {}, {}, {}},
        {PC::EnvironmentStoreTapped, "environment_store_tapped", {}, {}, {}},
        {PC::StickStoreTapped, "stick_store_tapped", {}, {}, {}},
        {PC::DailyRewardsStoreTapped, "daily_reward_store_tapped", {}, {}, {}},
        {PC::RopeRewardedCoinPlusTapped, "rope_rw_pluscoin_tapped", {}, {}, {}},
        {PC::EnvironmentRewardedCoinPlusTapped, "environment_rw_pluscoin_tapped", {}, {}, {}},
        {PC::StickRewardedCoinPlusTapped, "stick_rw_pluscoin_tapped", {}, {}, {}},
        {PC::RopeOpenNowTapped, "rope_open_now_tapped", {}, {}, {}},
        {PC::EnvironmentOpenNowTapped, "environment_open_now_tapped", {}, {}, {}},
        {PC::ChallengeMenuButtonTapped, "challenge_menu_button_tapped", {}, {}, {}},

        {[] { PC::StoreTapped("tap_to_start"); }, "store_tapped", {{"from", "tap_to_start"}}, {}, {}},
        {[] { PC::EquipAndContinueTapped("Candy"); }, "equip_continue_tapped", {{"item", "Candy"}}, {}, {}},
        {[] { PC::StoreRopeEquipped("Zebra"); }, "store_rope_equipped", {{"item", "Zebra"}}, {}, {}},
        {[] { PC::StoreEnvironmentEquipped("Desert"); },
         "store_environment_equipped",
         {{"item", "Desert"}},
         {},
         {}},
        {[] { PC::StoreStickEquipped("Gold"); }, "store_stick_equipped", {{"item", "Gold"}}, {}, {}},
        {[] { PC::RopeRemainingItem(7); }, "rope_store_status", {}, {{"remaining_item", 7}}, {}},
        {[] { PC::EnvironmentRemainingItem(0); },
         "environment_store_status",
         {},
         {{"remaining_item", 0}},
         {}},
        {[] { PC::StickRemainingItem(3); }, "stick_store_status", {}, {{"remaining_item", 3}}, {}},
        {PC::LevelFailedRetryTapped, "level_failed_retry_tapped", {{"LevelID", kLevel}}, {}, {}},
        {PC::RewardedSecondChanceTapped, "rw_second_chance_tapped", {{"LevelID", kLevel}}, {}, {}},
        {PC::RewardedSecondChanceSkipped, "rw_second_chance_skipped", {{"LevelID", kLevel}}, {}, {}},
        {PC::ChestRoomShown, "chest_room_shown", {{"LevelID", kLevel}}, {}, {}},
        {[] { PC::FirstChestOpened("coin_50"); },
         "first_chest_opened",
         {{"reward", "coin_50"}, {"LevelID", kLevel}},
         {},
         {}},
        {[] { PC::SecondChestOpened("skin"); },
         "rw_second_chest_opened",
         {{"reward", "skin"}, {"LevelID", kLevel}},
         {},
         {}},
        {[] { PC::ThirdChestOpened("coin_9"); },
         "rw_third_chest_opened",
         {{"reward", "coin_9"}, {"LevelID", kLevel}},
         {},
         {}},
        {PC::SecondChestSkipped, "second_chest_skipped", {{"LevelID", kLevel}}, {}, {}},
        {PC::ThirdChestSkipped, "third_chest_skipped", {{"LevelID", kLevel}}, {}, {}},
        {PC::AdWaitTimedOut,
         "ad_failed_to_load",
         {{"placement_name", "unknown"},
          {"error_code", "countdown_timeout"},
          {"description", "countdown_timeout"}},
         {},
         {}},

        // Challenges: here "LevelID" is the challenge level's id index + 1, an integer.
        {[] { PC::ChallengeReached(2, 41, "move"); },
         "challenge_reached",
         {{"challenge_type", "move"}},
         {{"challengeID", 2}, {"LevelID", 41}},
         {}},
        {[] { PC::ChallengeOpened(3, 50, "time", "level_end"); },
         "challenge_opened",
         {{"from", "level_end"}, {"challenge_type", "time"}},
         {{"challengeID", 3}, {"LevelID", 50}},
         {}},
        {[] { PC::ChallengeMaybeLater(1, 12, "move", true); },
         "challenge_rejected",
         {{"is_affordable", "True"}, {"challenge_type", "move"}},
         {{"challengeID", 1}, {"LevelID", 12}},
         {}},
        {[] { PC::ChallengeMaybeLater(1, 12, "time", false); },
         "challenge_rejected",
         {{"is_affordable", "False"}, {"challenge_type", "time"}},
         {{"challengeID", 1}, {"LevelID", 12}},
         {}},
        {[] { PC::ChallengeLevelStarted(4, 60, "time"); },
         "challenge_level_started",
         {{"challenge_type", "time"}},
         {{"challengeID", 4}, {"LevelID", 60}},
         {}},
        {[] { PC::ChallengeLevelFailed(4, 60, "time"); },
         "challenge_level_failed",
         {{"challenge_type", "time"}},
         {{"challengeID", 4}, {"LevelID", 60}},
         {}},
        {[] { PC::ChallengeLevelCompleted(5, 70, "move"); },
         "challenge_level_completed",
         {{"challenge_type", "move"}},
         {{"challengeID", 5}, {"LevelID", 70}},
         {}},
        {[] { PC::ChallengeRePlay(6, 80, "move"); },
         "replay_challenge_tapped",
         {{"challenge_type", "move"}},
         {{"challengeID", 6}, {"LevelID", 80}},
         {}},
        {[] { PC::ChallengeRetryClicked(7, 90, "time", "challenge_end"); },
         "retry_challenge_rw_tapped",
         {{"challenge_type", "time"}, {"from", "challenge_end"}},
         {{"challengeID", 7}, {"LevelID", 90}},
         {}},
        {[] { PC::ChallengeFreeRetry(8, 100, "move"); },
         "free_replay_challenge_tapped",
         {{"challenge_type", "move"}},
         {{"challengeID", 8}, {"LevelID", 100}},
         {}},
        {[] { PC::GiveUpChallengeTapped(9, 110, "time"); },
         "giveup_challenge_tapped",
         {{"challenge_type", "time"}},
         {{"challengeID", 9}, {"LevelID", 110}},
         {}},
        {[] { PC::PlayerTapsRestartButton(10, 120, "move"); },
         "restart_challenge_tapped",
         {{"challenge_type", "move"}},
         {{"challengeID", 10}, {"LevelID", 120}},
         {}},
    };
    return reports;
}

// Every report lands in the client's queue once, with its exact name, its parameters in order, and
// the level number CurrentLevel + 1 (so the first level reports 1).
TEST_F(Reports, EveryEventIsQueuedWithItsNameParametersAndLevelNumber) {
    // Indexes 0 and 2 must report levels 1 and 3 with their own asset names. A second level
    // catches a number or name that stays fixed after the first.
    for (int current : {0, 2}) {
        levelManager.SetCurrentLevel(current);
        const std::string levelID = levelManager.LevelID();
        // An empty name would let every LevelID comparison pass without showing that a level was
        // found.
        ASSERT_FALSE(levelID.empty());
        for (const Report& r : AllEvents()) {
            r.send();
            // TakeOne expects exactly one new request, so a report that queues twice or not at all
            // fails at its own row and does not shift the rows after it.
            ExpectEvent(TakeOne(), r, current + 1, levelID);
        }
    }
}

TEST_F(Reports, LevelIDNamesTheLevelBeingPlayed) {
    std::vector<std::string> seen;
    // Index 2 is skipped on purpose: the name has to follow the selected index, not the number of
    // reports sent. The last entry, 3, also covers the end of the catalogue.
    for (int current : {0, 1, 3}) {
        levelManager.SetCurrentLevel(current);
        PC::LevelStarted();
        seen.push_back(TakeOne().Slots("string").at(0).second);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Level_1", "Level_2", "Level_4"}));
}

TEST_F(Reports, LevelCompletedSendsWholeSecondsAndTheControllersCounters) {
    struct Case {
        float start;
        double now;
        double wantSeconds;
    };
    // The time is the clock minus the start, cut to whole seconds: 15.9 - 3.0 = 12.9 gives 12, and
    // 0.4 gives 0. When the start lies after the clock, as in 5 - 20 = -15, the report says 0 and
    // not a negative time.
    const Case cases[] = {{3.0f, 15.9, 12}, {0.0f, 0.4, 0}, {10.0f, 70.0, 60}, {20.0f, 5.0, 0}};
    levelManager.SetCurrentLevel(1);
    for (const Case& c : cases) {
        tu::Clock fresh;
        // The cases move time backwards, from 70 to 5, so each begins with a new clock state.
        // Assigning into the member keeps its address, which SetUp handed to Clock::SetMain.
        clock = fresh;
        clock.BeginFrame(c.now);
        gameManager.LevelStartRealTime = c.start;
        gameManager.Handle_Move = 14;
        gameManager.Rope_Tangled = 3;
        PC::LevelCompleted();
        // The report was already sent above, so the row has no send function. Level index 1 is
        // reported as 2, and the whole seconds travel as a double parameter.
        ExpectEvent(TakeOne(),
                    {nullptr,
                     "level_completed",
                     {{"LevelID", kLevel}},
                     {{"handle_moved", 14}, {"rope_tangled", 3}},
                     {{"complete_time", c.wantSeconds}}},
                    2, levelManager.LevelID());
    }
}

TEST_F(Reports, WithoutAGameControllerReportsStillQueueAndTheFaultIsLogged) {
    GameManager::Instance = nullptr;
    PC::RestartTapped();
    PC::LevelStarted();
    auto all = Take();
    // Both reports are taken together, and the assertion guards the two index accesses below.
    ASSERT_EQ(all.size(), 2u);
    // Without a controller the level is 0, which no real level can report, since the first one
    // reports 1.
    EXPECT_EQ(all[0].data["level"], 0);
    // The LevelID parameter is still sent, with an empty value. Slots leaves out only empty keys,
    // so this differs from a parameter that is absent.
    EXPECT_EQ(all[1].Slots("string"), (Pairs{{"LevelID", ""}}));
    EXPECT_TRUE(log.Contains("without a game controller"));
}

// --- Coin transactions ------------------------------------------------------------------------------

TEST_F(Reports, TransactionsCarryAmountBalanceAndSource) {
    // balance is what the store holds at the moment of the call. Whether finalAmount equals it or
    // also includes the amount depends on the report.
    struct Case {
        std::function<void()> send;
        float balance;
        std::int64_t amount, finalAmount;
        const char* source;
    };
    // Challenge, store and rewarded-coin reports expect the balance to be updated already: -250 at
    // 750 gives a final 750. Claims and the chest add the amount themselves, so 45.6 at 100 gives
    // 145. The sum is made before it is cut: 100 - 2.7 = 97.3 gives 97, where adding the cut
    // amount -2 would give 98.
    const Case cases[] = {
        {PC::SetInitialTransaction, 37, 0, 37, "initial"},
        {[] { PC::ChallengeOpenTransaction(250); }, 750, -250, 750, "challenge_accepted"},
        {[] { PC::ChallengeCompletedTransaction(100); }, 20, 100, 20, "challenge_complete"},
        {[] { PC::RopeStoreUnlockRandomTransaction(-1000); }, 400, -1000, 400, "rope_store_unlock_random"},
        {[] { PC::EnvironmentStoreUnlockRandomTransaction(-2000); }, 10, -2000, 10,
         "environment_store_unlock_random"},
        // The level-end claims and the chest prize are reported before the coins are added.
        {[] { PC::Claimx3Transaction(45.6f); }, 100, 45, 145, "level_completed_claimx3"},
        {[] { PC::Claimx3Transaction(15); }, 0, 15, 15, "level_completed_claimx3"},
        {[] { PC::LevelCompletedTransaction(5); }, 0, 5, 5, "level_completed"},
        {[] { PC::LevelCompletedTransaction(400.9f); }, 1000, 400, 1400, "level_completed"},
        {[] { PC::StoreGetRewardedCoinTransaction(200); }, 1200, 200, 1200, "store_get300_button"},
        {[] { PC::ChestOpenedCoinTransaction(50); }, 200, 50, 250, "chest"},
        // Truncation is toward zero, for the amount and for the final amount alike.
        {[] { PC::Claimx3Transaction(-2.7f); }, 100, -2, 97, "level_completed_claimx3"},
    };
    levelManager.SetCurrentLevel(0);
    for (const Case& c : cases) {
        // Written straight to the store that the fixture gave to PlayerPreferences, so no game
        // code that grants or spends coins takes part.
        store.SetFloat("COIN", c.balance);
        c.send();
        Queued q = TakeOne();
        EXPECT_EQ(q.url, "/v2/transaction") << c.source;
        EXPECT_EQ(q.data["type"], "coin");
        EXPECT_EQ(q.data["amount"], c.amount) << c.source;
        EXPECT_EQ(q.data["final_amount"], c.finalAmount) << c.source;
        EXPECT_EQ(q.data["source"], c.source);
        EXPECT_EQ(q.data["level"], 1);
        EXPECT_EQ(store.GetFloat("COIN"), c.balance) << "a report never changes the balance";
    }
}

TEST_F(Reports, ATransactionWithoutPreferencesReportsAZeroBalance) {
    // The component is destroyed here, so nothing later in this test may use the fixture's prefs
    // pointer. The second reset in TearDown finds an empty pointer and does nothing.
    scene.reset();  // PlayerPreferences leaves with its scene
    ASSERT_EQ(PlayerPreferences::instance, nullptr);
    PC::ChestOpenedCoinTransaction(50);
    Queued q = TakeOne();
    // The chest report adds its amount to the balance, so a missing balance counted as 0 gives 0 +
    // 50 = 50.
    EXPECT_EQ(q.data["final_amount"], 50);
    EXPECT_TRUE(log.Contains("without PlayerPreferences"));
}

}  // namespace
