/*
 * Checks the player's saved state from both ends: what PlayerPreferences returns and what the
 * store then holds, because some reads repair the saved text and others must leave it alone. Most
 * tests put raw values in the fixture's in-memory store and run the component on them. Create()
 * builds a new scene but keeps the store and the remote configuration, so a second call acts as a
 * restart on the same save. Whatever creation itself has to see must therefore be set before
 * Create(). The badge rule and the key helpers are static and are tested without a scene.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "economy/PreferenceKeys.h"
#include "economy/tests/PreferencesFixture.h"

namespace {

using Ids = std::vector<int>;

// --- Life of the component ------------------------------------------------------------------------

TEST_F(PreferencesFixture, BecomesTheInstanceOnCreationAndLeavesItOnDestroy) {
    PlayerPreferences& p = Create();
    EXPECT_EQ(PlayerPreferences::instance, &p);
    // The reference p dangles from here on, so only the static pointer is looked at. Checking
    // after both the destroy and the scene's end holds whether the object goes at once or together
    // with its scene.
    scene->Destroy(*object);
    scene.reset();
    EXPECT_EQ(PlayerPreferences::instance, nullptr);
}

TEST_F(PreferencesFixture, TuningComesFromRemoteConfigurationAtCreationAndFirstActivationOnly) {
    struct Case {
        std::optional<std::string> gift, coin;
        int wantGift, wantCoin;
    };
    // A missing value and one that is not a whole number ("seven", "1.5") both end at the default
    // 5, while a readable negative number is raised to 0 instead of being replaced by the default.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 5, 5},  // the remote defaults replace the scene's 10
        {"7", "12", 7, 12},
        {"-3", "-1", 0, 0},  // a negative gain would drain the bars and take coins
        {"seven", "1.5", 5, 5},
    };
    for (const Case& c : cases) {
        // Creation reads the configuration, so it is emptied and refilled before Create(); a value
        // left from the previous case would otherwise stand in for an absent one.
        pangolin::RemoteConfig::GetInstance().Clear();
        std::vector<std::pair<std::string, std::string>> kv;
        if (c.gift) kv.emplace_back("gift_experience", *c.gift);
        if (c.coin) kv.emplace_back("endgame_coin", *c.coin);
        Remote(kv);
        PlayerPreferences& p = Create();
        EXPECT_EQ(p.giftExperience, c.wantGift) << c.gift.value_or("(absent)");
        EXPECT_EQ(p.coinExperience, c.wantCoin) << c.coin.value_or("(absent)");
    }
    // A later activation keeps the value of the first.
    Remote({{"endgame_coin", "12"}});
    PlayerPreferences& p = Create();
    Remote({{"endgame_coin", "40"}});
    // Switching the object off and on activates the same component again. If the tuning were read
    // at each activation, the 40 set just above would replace the 12.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(p.coinExperience, 12);
}

// --- Fresh installation ------------------------------------------------------------------------

TEST_F(PreferencesFixture, FreshInstallationWritesTheFreeItemsOnFirstRead) {
    PlayerPreferences& p = Create();
    // The getter runs before its key is inspected, since the read itself is what writes the free
    // item on a fresh installation.
    EXPECT_EQ(p.GetMyStickList().stickList, Ids{113});
    EXPECT_EQ(store.GetString("STICK_LIST"), R"({"stickList":[113]})");
    EXPECT_EQ(p.GetMyRopeList().ropeList, Ids{0});
    EXPECT_EQ(store.GetString("ROPE_LIST"), R"({"ropeList":[0]})");
    EXPECT_EQ(p.GetMyEnvironmentList().environmentList, Ids{5});
    EXPECT_EQ(store.GetString("ENVIRONMENT_LIST"), R"({"environmentList":[5]})");

    EXPECT_EQ(p.GetCurrentByType(PageName::ROPES), 0);
    EXPECT_EQ(p.GetCurrentByType(PageName::ENVIRONMENTS), 5);
    EXPECT_EQ(p.GetCurrentByType(PageName::STICKS), 113);
    EXPECT_FALSE(store.HasKey("STICKS"));  // the item in use is never written with a default
}

// --- Owned lists --------------------------------------------------------------------------------

TEST_F(PreferencesFixture, OwnedListsAreRepairedToHoldTheFreeItem) {
    // One list as saved, the ids its getter must return, and the exact text left under the key
    // afterwards. The order in want matters: a missing free item goes to the end, so [12,3]
    // becomes [12,3,0].
    struct Case {
        const char* key;
        const char* stored;
        PageName type;
        Ids want;
        const char* storedAfterRead;
    };
    const Case cases[] = {
        // Ropes and sticks write the repair back at once.
        {"STICK_LIST", R"({"stickList":[7]})", PageName::STICKS, {7, 113}, R"({"stickList":[7,113]})"},
        {"ROPE_LIST", R"({"ropeList":[12,3]})", PageName::ROPES, {12, 3, 0}, R"({"ropeList":[12,3,0]})"},
        {"ROPE_LIST", R"({"ropeList":[]})", PageName::ROPES, {0}, R"({"ropeList":[0]})"},
        // Environments add the default to the returned list only.
        {"ENVIRONMENT_LIST",
         R"({"environmentList":[9]})",
         PageName::ENVIRONMENTS,
         {9, 5},
         R"({"environmentList":[9]})"},
        // A list that already holds the free item is not rewritten (its spacing stays).
        {"ROPE_LIST", R"({"ropeList": [4, 0]})", PageName::ROPES, {4, 0}, R"({"ropeList": [4, 0]})"},
        // Entries that are not item ids are left out; the ids around them stay owned.
        {"STICK_LIST",
         R"({"stickList":[113,"x",2.5,8]})",
         PageName::STICKS,
         {113, 8},
         R"({"stickList":[113,"x",2.5,8]})"},
    };
    for (const Case& c : cases) {
        store.DeleteAll();
        // The list is saved before the component exists, as on a real start. The store is shared
        // by all cases, hence the wipe before it.
        store.SetString(c.key, c.stored);
        PlayerPreferences& p = Create();
        // The type selects the getter, and everything that is neither ropes nor sticks falls
        // through to environments; a new page type needs a branch of its own here.
        Ids got = c.type == PageName::ROPES    ? p.GetMyRopeList().ropeList
                  : c.type == PageName::STICKS ? p.GetMyStickList().stickList
                                               : p.GetMyEnvironmentList().environmentList;
        EXPECT_EQ(got, c.want) << c.stored;
        EXPECT_EQ(store.GetString(c.key), c.storedAfterRead) << c.stored;
    }
}

TEST_F(PreferencesFixture, RepairingOneListLeavesTheOthersUntouched) {
    store.SetString("STICK_LIST", R"({"stickList":[7]})");
    store.SetString("ROPE_LIST", R"({"ropeList":[12]})");
    PlayerPreferences& p = Create();
    // Only the stick list is read. The rope list also lacks its free item 0 and still has to stay
    // as saved, which shows that neither creation nor the read of another list repairs it.
    p.GetMyStickList();
    EXPECT_EQ(store.GetString("ROPE_LIST"), R"({"ropeList":[12]})");
}

TEST_F(PreferencesFixture, EnvironmentDefaultReachesTheStoreWithTheNextAdd) {
    store.SetString("ENVIRONMENT_LIST", R"({"environmentList":[9]})");
    PlayerPreferences& p = Create();
    // The add starts from the list as the getter returns it, [9] plus the default 5, and saves
    // that whole list. This is how the 5 reaches the store although no new id came in.
    p.AddItemEnvironmentList(9);  // already owned: only the write happens
    EXPECT_EQ(store.GetString("ENVIRONMENT_LIST"), R"({"environmentList":[9,5]})");
}

TEST_F(PreferencesFixture, AnUnreadableListIsKeptAsideInsteadOfLost) {
    // The samples include text that does not parse, an object whose field is not a list, and a
    // list with no object around it. In each case the player falls back to the free rope alone.
    for (const char* bad : {"not json", R"({"ropeList":7})", R"([0,1])", ""}) {
        store.DeleteAll();
        store.SetString("ROPE_LIST", bad);
        PlayerPreferences& p = Create();
        EXPECT_EQ(p.GetMyRopeList().ropeList, Ids{0}) << bad;
        EXPECT_EQ(store.GetString("ROPE_LIST"), bad) << "a read must not overwrite it";
        EXPECT_TRUE(log.Contains("\"ROPE_LIST\" is unreadable")) << bad;

        // The first write is the moment the old text would be lost, so it is copied to the
        // "_unreadable" key before the new list takes its place. The new list is the fallback [0]
        // with 31 added behind it.
        p.AddItemRopeList(31);
        EXPECT_EQ(store.GetString("ROPE_LIST"), R"({"ropeList":[0,31]})") << bad;
        EXPECT_EQ(store.GetString("ROPE_LIST_unreadable"), bad);
    }
}

TEST_F(PreferencesFixture, AddingKeepsOrderAndNeverDuplicates) {
    PlayerPreferences& p = Create();
    // The list starts as [0] because the installation is fresh. The second 12 and the 0 are
    // already owned and change nothing, so 12, 3 and 40 follow in the order they were first added.
    for (int id : {12, 3, 12, 0, 40}) p.AddItemRopeList(id);
    EXPECT_EQ(store.GetString("ROPE_LIST"), R"({"ropeList":[0,12,3,40]})");

    struct Case {
        PageName type;
        int id;
        const char* key;
        const char* want;
    };
    // These cases continue on the store left by the loop above, which is why rope 7 lands behind
    // 40. The other two lists are touched here for the first time and begin with their free item.
    const Case dispatch[] = {
        {PageName::ROPES, 7, "ROPE_LIST", R"({"ropeList":[0,12,3,40,7]})"},
        {PageName::STICKS, 114, "STICK_LIST", R"({"stickList":[113,114]})"},
        {PageName::ENVIRONMENTS, 6, "ENVIRONMENT_LIST", R"({"environmentList":[5,6]})"},
    };
    for (const Case& c : dispatch) {
        p.AddItemByType(c.type, c.id);
        EXPECT_EQ(store.GetString(c.key), c.want);
        EXPECT_TRUE(p.CheckItemByType(c.type, c.id));
    }
    // Ownership is per page type: id 6 is an environment, not a rope.
    EXPECT_FALSE(p.CheckItemByType(PageName::ROPES, 6));
    EXPECT_FALSE(p.CheckItemByType(PageName::STICKS, 7));
}

TEST_F(PreferencesFixture, PageTypesOutsideTheEnumerationOwnNothing) {
    PlayerPreferences& p = Create();
    // A cast can carry such numbers into the enumeration's type. Id 0 is used on purpose: it is
    // the free rope, so a switch that fell through to the rope list would report it as owned and
    // write that list.
    for (int raw : {3, -1, 100}) {
        auto type = static_cast<PageName>(raw);
        p.AddItemByType(type, 0);
        EXPECT_FALSE(p.CheckItemByType(type, 0)) << raw;
        p.SetCurrentByType(type, 9);
        EXPECT_EQ(p.GetCurrentByType(type), 0) << raw;
    }
    // The count also covers creation: starting on an empty store must not write anything by
    // itself.
    EXPECT_EQ(store.Size(), 0u) << "nothing may be written for a page type that does not exist";
}

TEST_F(PreferencesFixture, ItemInUseIsStoredUnderThePageTypeName) {
    PlayerPreferences& p = Create();
    p.SetCurrentByType(PageName::ROPES, 21);
    p.SetCurrentByType(PageName::ENVIRONMENTS, 8);
    p.SetCurrentByType(PageName::STICKS, 118);
    // The key texts are spelled out because they are part of the save format; with another name,
    // the item a player had chosen would no longer be found.
    EXPECT_EQ(store.GetInt("ROPES"), 21);
    EXPECT_EQ(store.GetInt("ENVIRONMENTS"), 8);
    EXPECT_EQ(store.GetInt("STICKS"), 118);
}

// --- Coins --------------------------------------------------------------------------------------

TEST_F(PreferencesFixture, SetCoinAddsWholeAmountsAndIsReadBackFromTheStore) {
    PlayerPreferences& p = Create();
    // SetCoin adds its first argument to the balance instead of replacing it: 600 + 500 - 250 =
    // 850, with either value of the second argument.
    p.SetCoin(600, false);
    p.SetCoin(500, true);
    p.SetCoin(-250, false);
    EXPECT_EQ(store.GetFloat("COIN"), 850.0f);
    // Nothing is cached: a value written behind the component's back is what it reads.
    store.SetFloat("COIN", 42);
    EXPECT_EQ(p.GetCoin(), 42.0f);
    // Spending more than the balance is the caller's check; the store takes it as asked.
    p.SetCoin(-50, false);
    // 42 - 50 leaves -8 in the store. A negative balance is only brought back to 0 when a save is
    // loaded, as the next test shows, not while the game runs.
    EXPECT_EQ(p.GetCoin(), -8.0f);
}

// A damaged or hand-edited save is brought back into range before anything reads it: "LastLevel" at
// the int limit would overflow when the reports add 1, and a balance of -1e30 is no balance.
TEST_F(PreferencesFixture, SavedNumbersOutsideTheirRangesAreClampedOnLoadWithALogLine) {
    // saved and loaded are doubles so that one table can hold the int limits exactly beside the
    // float balances; isFloat decides which type the store is given and asked for.
    struct Case {
        const char* key;
        bool isFloat;
        double saved;
        double loaded;
    } cases[] = {
        {"LastLevel", false, 2147483647, PlayerPreferences::MaxLastLevel},
        {"LastLevel", false, -5, 0},
        {"LastLevel", false, 41, 41},
        {"COIN", true, -1e30, 0},
        {"COIN", true, 3e38, PlayerPreferences::MaxCoins},
        {"COIN", true, 250, 250},
        {"GIFT_EXPERIENCE", false, 500, 100},
        {"GIFT_EXPERIENCE", false, -1, 0},
        {"CHEST_EXPERIENCE", false, -2147483647 - 1, 0},
        {"CHEST_EXPERIENCE", false, 2147483647, PlayerPreferences::MaxExperience},
        {"BAR_SIZE", false, 2147483647, PlayerPreferences::MaxExperience},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.saved));
        store.DeleteAll();
        if (c.isFloat)
            store.SetFloat(c.key, float(c.saved));
        else
            store.SetInt(c.key, int(c.saved));
        // Opened for each case and before Create(), because the clamping and its log line happen
        // during creation. A capture for the whole test would also count the lines of earlier
        // cases.
        tu::LogCapture caseLog;
        Create();
        // A log line is due only when the value had to move: a saved 500 becomes 100 and logs
        // once, while 41 is in range and must stay silent.
        const bool changed = c.saved != c.loaded;
        EXPECT_EQ(caseLog.Count(std::string("Saved \"") + c.key + "\""), changed ? 1u : 0u);
        if (c.isFloat)
            EXPECT_EQ(store.GetFloat(c.key), float(c.loaded));
        else
            EXPECT_EQ(store.GetInt(c.key), int(c.loaded));
    }
}

TEST_F(PreferencesFixture, SetCoinRefusesChangesThatAreNotNumbers) {
    PlayerPreferences& p = Create();
    p.SetCoin(100, false);
    for (float bad :
         {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        // One accepted NaN would spoil the balance for good, since any sum with NaN is NaN again.
        // Starting from 100 also tells a refused change apart from a balance reset to 0.
        p.SetCoin(bad, false);
        EXPECT_EQ(p.GetCoin(), 100.0f);
    }
}

TEST(StoreBadges, RaisedOnlyWhenTheGainCrossesAPagePrice) {
    struct Case {
        float coin, val;
        int price;
        bool raised;
    };
    // The rows follow one rule: raised if coin < price and coin + val >= price. With 999 + 1 the
    // sum equals 1000 and counts; with 1000 + 500 the first half already fails.
    const Case cases[] = {
        {600, 500, 1000, true},     // 600 → 1100 reaches a 1000 page
        {1000, 500, 1000, false},   // the price was already reached
        {999, 1, 1000, true},       // landing exactly on the price counts
        {500, 499, 1000, false},    // one short
        {1500, -600, 1000, false},  // spending never raises them
        {0, 0, 0, false},           // no change, even on a free page
        {0, 5000, INT_MAX, false},  // special pages never become affordable
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerPreferences::OpenCoinValueCrossed(c.coin, c.val, c.price), c.raised)
            << c.coin << " + " << c.val << " vs " << c.price;
}

// --- Gift and chest bars ------------------------------------------------------------------------

TEST_F(PreferencesFixture, GiftExperienceStaysWithinItsBar) {
    struct Case {
        int stored, gain, total, want;
    };
    // The limit applies to the sum, not to the stored value beforehand: -20 + 5 = -15 gives 0,
    // where clamping first would have given 5. The INT_MAX row needs a sum that cannot wrap
    // around.
    const Case cases[] = {
        {95, 10, 100, 100},  // capped, not 105
        {0, 5, 100, 5},     {100, 5, 100, 100},
        {130, 5, 100, 100},  // a bar shrunk by the scene pulls a fuller value back
        {-20, 5, 100, 0},   {INT_MAX - 1, 10, INT_MAX, INT_MAX},
    };
    PlayerPreferences& p = Create();
    for (const Case& c : cases) {
        // Stored values and both tuning fields are set after creation, since creation clamps the
        // saved experience and takes the gain from the remote configuration; set earlier, the 130
        // would never reach AddGiftExp.
        store.SetInt("GIFT_EXPERIENCE", c.stored);
        p.giftExperience = c.gain;
        p.totalGiftExperience = c.total;
        EXPECT_EQ(p.AddGiftExp(), c.want) << c.stored << " + " << c.gain;
        EXPECT_EQ(store.GetInt("GIFT_EXPERIENCE"), c.want);
    }
    p.ResetGiftExperience();
    EXPECT_EQ(p.GetGiftExp(), 0);
}

TEST_F(PreferencesFixture, DefaultGiftGainFillsTheBoxEveryTwentyLevels) {
    PlayerPreferences& p = Create();  // remote default 5, bar 100
    int passed = 0;
    while (p.AddGiftExp() < p.totalGiftExperience) ++passed;
    // Calls 1 to 19 return 5 to 95 and are counted; the 20th returns 100 and ends the loop
    // uncounted, hence the + 1.
    EXPECT_EQ(passed + 1, 20);
}

TEST_F(PreferencesFixture, ChestExperienceNeverDropsBelowZero) {
    struct Case {
        int stored, add, want;
    };
    // The sum is held at both ends: 20 - 30 gives 0, and INT_MAX - 1 + 10 stops at INT_MAX instead
    // of wrapping to a negative number.
    const Case cases[] = {{20, -30, 0}, {20, 5, 25}, {0, 0, 0}, {INT_MAX - 1, 10, INT_MAX}, {-5, 2, 0}};
    PlayerPreferences& p = Create();
    for (const Case& c : cases) {
        store.SetInt("CHEST_EXPERIENCE", c.stored);
        EXPECT_EQ(p.AddChestExp(c.add), c.want) << c.stored << " + " << c.add;
        EXPECT_EQ(store.GetInt("CHEST_EXPERIENCE"), c.want);
    }
}

TEST_F(PreferencesFixture, ChestBarSizeFollowsTheRoomsOpened) {
    // Despite its name, the "BAR_SIZE" key holds how many rooms were opened. That count indexes
    // the list of sizes, which comes from the remote "bar_size" or is built in, and a count past
    // the end takes the last size. Bad pieces are removed before indexing: "5,x,12" becomes 5, 12,
    // so index 1 gives 12.
    struct Case {
        std::optional<std::string> remote;
        int roomsOpened;
        int want;
    };
    const Case cases[] = {
        {std::nullopt, 0, 10},
        {std::nullopt, 1, 15},
        {std::nullopt, 5, 50},
        {std::nullopt, 6, 60},
        {std::nullopt, 40, 60},  // the last size keeps applying
        {std::nullopt, -3, 10},  // a tampered count reads as none opened
        {" 5 , 8,12", 1, 8},     // blanks around pieces are fine
        {"5,x,12", 1, 12},       // a bad piece is skipped, not the list
        {"0,20", 0, 20},         // a bar of 0 would open a chest every level
        {"", 0, 10},             // nothing usable: the built-in sizes
        {"abc", 3, 30},
        {"7", 9, 7},
    };
    for (const Case& c : cases) {
        pangolin::RemoteConfig::GetInstance().Clear();
        if (c.remote) Remote({{"bar_size", *c.remote}});
        PlayerPreferences& p = Create();
        store.SetInt("BAR_SIZE", c.roomsOpened);
        EXPECT_EQ(p.GetTotalChestBarSize(), c.want)
            << c.remote.value_or("(absent)") << " @ " << c.roomsOpened;
    }
}

TEST_F(PreferencesFixture, ChestOpensWhenTheBarIsFull) {
    PlayerPreferences& p = Create();
    p.AddChestExp(9);
    EXPECT_FALSE(p.CheckChest());
    p.AddChestExp(1);
    EXPECT_TRUE(p.CheckChest());
    // The returned 1 is the number of rooms opened, not a size. It moves the target from 10 to 15,
    // so the 10 points collected no longer fill the bar.
    EXPECT_EQ(p.AddChestBarSize(), 1);
    EXPECT_FALSE(p.CheckChest()) << "the second room needs 15";
    p.ResetChestExperience();
    EXPECT_EQ(p.GetChestExp(), 0);
}

// --- Flags, sound and language --------------------------------------------------------------------

TEST_F(PreferencesFixture, FlagsReadTheirStoredIntegers) {
    struct Case {
        const char* key;
        std::optional<int> stored;
        bool (PlayerPreferences::*read)() const;
        bool want;
    };
    const Case cases[] = {
        {"CLAIM_COIN", std::nullopt, &PlayerPreferences::IsClaimCoinReady, true},
        {"CLAIM_COIN", 1, &PlayerPreferences::IsClaimCoinReady, false},
        {"CLAIM_COIN", 2, &PlayerPreferences::IsClaimCoinReady, false},
        {"RATE_US", std::nullopt, &PlayerPreferences::IsRateUsReady, true},
        {"RATE_US", 1, &PlayerPreferences::IsRateUsReady, false},
        {"SOUND", std::nullopt, &PlayerPreferences::GetSound, true},
        {"SOUND", 0, &PlayerPreferences::GetSound, false},
        {"SOUND", 2, &PlayerPreferences::GetSound, false},  // only 1 means on
    };
    PlayerPreferences& p = Create();
    for (const Case& c : cases) {
        // The component is shared by all rows, so the key must be removed first; otherwise a row
        // without a stored value would read what the previous one left.
        store.DeleteKey(c.key);
        if (c.stored) store.SetInt(c.key, *c.stored);
        EXPECT_EQ((p.*c.read)(), c.want) << c.key << " = " << c.stored.value_or(-1);
    }
}

TEST_F(PreferencesFixture, SettersWriteTheValuesTheReadersExpect) {
    PlayerPreferences& p = Create();
    p.SetClaimCoin();
    p.SetRateUs();
    p.SetSound(false);
    p.SetLanguage("tr");
    EXPECT_EQ(store.GetInt("CLAIM_COIN"), 1);
    EXPECT_EQ(store.GetInt("RATE_US"), 1);
    EXPECT_EQ(store.GetInt("SOUND"), 0);
    EXPECT_EQ(store.GetString("LANGUAGE"), "tr");
    p.SetSound(true);
    EXPECT_EQ(store.GetInt("SOUND"), 1);
    // The new Create() destroys the component behind p, which must not be used after this line.
    // The language can then only come from the store.
    EXPECT_EQ(Create().GetLanguage(), "tr");
}

TEST_F(PreferencesFixture, WithoutAStoreStateIsKeptInMemoryOnly) {
    PlayerPreferences::SetPreferenceStore(nullptr);
    PlayerPreferences& p = Create();
    p.SetCoin(5, false);
    EXPECT_EQ(p.GetCoin(), 5.0f);
    EXPECT_FALSE(store.HasKey("COIN"));
    // The 5 coins went into the store that Prefs() falls back to. Emptying it keeps them from
    // reaching another test that runs without a store.
    PlayerPreferences::Prefs().DeleteAll();
}

// --- Keys of the whole game -------------------------------------------------------------------------

TEST(PreferenceKeys, PatternedKeysAppendOrPrependAPlainNumber) {
    EXPECT_EQ(PreferenceKeys::ChallengePassed(40), "ChallengePassed40");
    EXPECT_EQ(PreferenceKeys::ChallengeUnlock(10), "ChallengeUnlock10");
    EXPECT_EQ(PreferenceKeys::ChallengeBestValue(100), "ChallengeBestValue100");
    EXPECT_EQ(PreferenceKeys::ChallengeRewardTaken(5), "ChallengeRewardTaken5");
    EXPECT_EQ(PreferenceKeys::ClaimDay(0), "0ClaimDayKey");
    EXPECT_EQ(PreferenceKeys::ClaimDay(12), "12ClaimDayKey");
}

TEST(PreferenceKeys, PageTypeNamesAreTheItemInUseKeys) {
    for (PageName t : {PageName::ROPES, PageName::ENVIRONMENTS, PageName::STICKS})
        EXPECT_EQ(PageNameFromString(PageNameToString(t)), t);
    // SetCurrentByType saves under these names, so the enumeration's text and the key constants
    // have to change together or the chosen items are lost.
    EXPECT_EQ(PageNameToString(PageName::ROPES), PreferenceKeys::Ropes);
    EXPECT_EQ(PageNameToString(PageName::ENVIRONMENTS), PreferenceKeys::Environments);
    EXPECT_EQ(PageNameToString(PageName::STICKS), PreferenceKeys::Sticks);
    EXPECT_EQ(PageNameFromString("ropes"), std::nullopt);
    EXPECT_EQ(PageNameToString(static_cast<PageName>(3)), "");
}

}  // namespace
