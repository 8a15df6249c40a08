/*
 * Plays the level flow from start to level end and checks states, saved progress, coins and
 * analytics at chosen moments. A test sets its inputs, calls Boot, triggers a pass, a tap or a
 * restart, and then advances the engine to just before and just after a step is due. Tables of
 * cases boot once per row, dropping the engine and the remote values between rows while the
 * preference store stays. Events is often called once before the action so that later counts cover
 * the action alone.
 */
#include "game/tests/FlowFixture.h"

namespace {

using Flow = FlowFixture;

TEST_F(Flow, WithoutTheMenuTheSavedLevelStartsAtFirstActivation) {
    lastLevel = 2;
    Boot(false);
    EXPECT_STREQ(State(), "Select");
    EXPECT_TRUE(levelManager->LevelCreated());
    EXPECT_EQ(levelManager->CurrentLevel(), 2);
    EXPECT_EQ(gameModeManager->CurrentGameModeInfo->LevelID_Index, 2);
    auto events = Events();
    EXPECT_EQ(Count(events, "level_started"), 1);
    EXPECT_EQ(Count(events, "transaction"), 1);  // the initial balance
}

TEST_F(Flow, TheControllerIsReachableWhileItsSceneLivesAndNotAfter) {
    Boot(false);
    EXPECT_EQ(GameManager::Instance, gm);
    // Destruction is checked after the next frame. The second half covers the other way out, where
    // the whole engine goes without the object being destroyed first.
    engine->scene().Destroy(*root);
    engine->Advance(1.0 / 60);
    EXPECT_EQ(GameManager::Instance, nullptr) << "a destroyed controller is no longer the instance";

    Boot(false);
    EXPECT_EQ(GameManager::Instance, gm);
    engine.reset();
    EXPECT_EQ(GameManager::Instance, nullptr) << "the scene went with its controller";
}

TEST_F(Flow, TheMoveLevelSwitchPlaysTheAlternativeList) {
    for (bool moveLevels : {false, true}) {
        if (moveLevels) remote.push_back({"move_levels", "true"});
        Boot(false);
        EXPECT_EQ(levelManager->LevelID(), moveLevels ? "MoveLevel_1" : "Level_1");
        engine.reset();
        // Boot appends to the remote list, so it is emptied before the next round.
        remote.clear();
    }
}

TEST_F(Flow, OnAFreshProfileTheMenuStartsTheFirstLevelWithoutATap) {
    Boot(true);
    EXPECT_STREQ(State(), "Select");
    EXPECT_EQ(Count(Events(), "level_started"), 1);
    // Boot stored this 0 itself; the check shows that starting a level does not count as passing
    // it.
    EXPECT_EQ(store.GetInt(PreferenceKeys::LastLevel, -1), 0);
}

TEST_F(Flow, AfterAPassedLevelTheMenuWaitsForATap) {
    lastLevel = 3;
    Boot(true);
    EXPECT_STREQ(State(), "TapToStart");
    EXPECT_TRUE(levelManager->LevelCreated());  // built behind the menu
    // The label counts from one, so saved index 3 reads "4".
    EXPECT_EQ(levelManager->LevelText->text, "4");
    EXPECT_EQ(Count(Events(), "level_started"), 0);
    tapToStart->TapToStart();
    engine->Advance(0.1);
    EXPECT_STREQ(State(), "Select");
    EXPECT_EQ(Count(Events(), "level_started"), 1);
}

// The whole pass of a normal level: at once the level-end state and "LastLevel"; after 3 s the panel;
// the plain claim pays after 1 s and moves on 0.6 s later.
TEST_F(Flow, APassedLevelPaysItsCoinsAndTheNextLevelStarts) {
    Boot(false);
    Events();
    levelManager->CheckGameOver(false);
    EXPECT_STREQ(State(), "GameOver");
    EXPECT_EQ(store.GetInt(PreferenceKeys::LastLevel), 1);
    // The saved progress moves on at the pass, but the level in play stays the old one until the
    // panel closes. Leaving the game during the panel therefore does not lose the pass.
    EXPECT_EQ(levelManager->CurrentLevel(), 0);
    EXPECT_EQ(Count(Events(), "level_completed"), 1);
    // 2.9 s and then 3.1 s enclose the 3 s delay; the steps after the click do the same for the
    // payment at 1 s.
    engine->Advance(2.9);
    EXPECT_FALSE(gm->LevelCompletedPanel->activeSelf());
    engine->Advance(0.2);
    ASSERT_TRUE(gm->LevelCompletedPanel->activeSelf());
    EXPECT_TRUE(gameOver->rewardContent->activeSelf());
    EXPECT_TRUE(gameOver->coinButton->IsInteractable());
    EXPECT_FALSE(gameOver->adsCoinButton->IsInteractable());  // no rewarded video is ever ready yet
    gameOver->coinButton->Click();
    gameOver->coinButton->Click();  // a second press pays nothing more
    engine->Advance(0.9);
    EXPECT_EQ(prefs->GetCoin(), 0.0f);
    engine->Advance(0.2);
    EXPECT_EQ(prefs->GetCoin(), 5.0f);
    // This makes 1.7 s since the click, just past the 1.6 s at which the panel closes and the next
    // level is taken.
    engine->Advance(0.6);
    EXPECT_FALSE(gm->LevelCompletedPanel->activeSelf());
    EXPECT_EQ(levelManager->CurrentLevel(), 1);
    engine->Advance(0.1);
    EXPECT_STREQ(State(), "Select");
    // The payment is already in the preferences; the label is checked a second later, when it must
    // show the same amount.
    engine->Advance(1.0);
    EXPECT_EQ(gm->coinText->text, "5");
}

// The reward is 5 * (index + 1), capped at 400: index 78 gives 395, index 79 gives 400, and index
// 150 would give 755 but stays at 400. The advert text is three times the capped amount, hence
// 1200.
TEST_F(Flow, TheRewardIsFiveCoinsPerLevelUpToFourHundred) {
    struct Case {
        int currentLevel;
        const char* coin;
        const char* tripled;
    } cases[] = {
        {0, "5", "15"}, {1, "10", "30"}, {78, "395", "1185"}, {79, "400", "1200"}, {150, "400", "1200"}};
    // The highest index used is 150, so the default five levels would not reach it.
    levels.resize(200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currentLevel);
        lastLevel = c.currentLevel;
        Boot(false);
        levelManager->CheckGameOver(false);
        EXPECT_EQ(gameOver->coinText->text, c.coin);
        EXPECT_EQ(gameOver->adsCoinText->text, c.tripled);
        engine.reset();
        remote.clear();
    }
}

// The final check falls 2.7 s after the pass, between 2.6 s for a single entry and 3.6 s for a
// second entry made at 1 s.
TEST_F(Flow, TwoGameOversInARowEnterTheLevelEndOnce) {
    Boot(false);
    levelManager->CheckGameOver(false);
    engine->Advance(1.0);
    machine->GameOver(true, 1.5f);  // the play state's call after LevelPassed's own
    EXPECT_STREQ(State(), "GameOver");
    // Entered once, the claim shows 1.6 s after the pass plus the 1 s bar fill; a second entry would
    // have pushed it a second later.
    engine->Advance(1.7);
    EXPECT_TRUE(gameOver->rewardContent->activeSelf());
}

TEST_F(Flow, APassedChallengeLeavesProgressAlone) {
    lastLevel = 4;
    Boot(false);
    int giftBefore = prefs->GetGiftExp();
    Events();
    // The flag is set after booting, so the level starts as a normal one and just its end is
    // treated as a challenge. Neither the saved level nor the gift experience may change, and
    // NextLevel stays on index 4.
    gm->IsChallenge = true;
    gm->LevelPassed(true, true, 1.5f);
    EXPECT_EQ(store.GetInt(PreferenceKeys::LastLevel), 4);
    EXPECT_EQ(prefs->GetGiftExp(), giftBefore);
    EXPECT_EQ(Count(Events(), "level_completed"), 0);
    gm->NextLevel();
    EXPECT_EQ(levelManager->CurrentLevel(), 4);
}

TEST_F(Flow, ASkipPassSavesProgressWithoutPanelOrConfetti) {
    Boot(false);
    gm->LevelPassed(false, false, 1.5f);
    EXPECT_EQ(store.GetInt(PreferenceKeys::LastLevel), 1);
    // Four seconds is longer than both panel delays measured in this suite, 3 s and 3.75 s.
    engine->Advance(4.0);
    EXPECT_FALSE(gm->LevelCompletedPanel->activeSelf());
}

// The indices are zero-based, so 0 and 29 are the first and the thirtieth level. A RATE_US value
// of 1 or the platform review switch keeps the prompt closed even there. While the prompt is open,
// board input is off.
TEST_F(Flow, RateUsOpensOnlyAfterTheFirstAndTheThirtiethLevel) {
    struct Case {
        int currentLevel;
        int rateUsKey;
        bool platformReview;
        bool opens;
    } cases[] = {
        {0, 0, false, true},   {1, 0, false, false}, {28, 0, false, false}, {29, 0, false, true},
        {30, 0, false, false}, {0, 1, false, false}, {29, 1, false, false}, {0, 0, true, false},
    };
    levels.resize(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.currentLevel << " RATE_US " << c.rateUsKey << " review " << c.platformReview);
        lastLevel = c.currentLevel;
        // Written in every round, zeros included, because the store survives the engine and would
        // otherwise keep the previous row's value.
        store.SetInt(PreferenceKeys::RateUs, c.rateUsKey);
        if (c.platformReview) remote.push_back({"show_rate_us_android", "true"});
        Boot(false);
        levelManager->CheckGameOver(false);
        engine->Advance(3.1);
        ASSERT_TRUE(gm->LevelCompletedPanel->activeSelf());
        EXPECT_EQ(rateUs->activeSelf(), c.opens);
        EXPECT_EQ(inputManager->InputEnabled, !c.opens);
        engine.reset();
        remote.clear();
    }
}

// The boundaries are tested from both sides: up to level 50 nothing, 51 to 100 once the base
// amount, 101 to 199 twice, from 200 three times. With a base of 700, level 101 pays 1400.
TEST_F(Flow, TheOneTimeClaimPaysByLevelBand) {
    struct Case {
        int levelNumber;
        int multiple;
    } cases[] = {{1, 0}, {50, 0}, {51, 1}, {100, 1}, {101, 2}, {199, 2}, {200, 3}, {450, 3}};
    // With a single level in the list, the higher saved numbers lie beyond its end; the claim must
    // depend on the saved number, not on the list.
    levels.resize(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelNumber);
        lastLevel = c.levelNumber - 1;
        remote.push_back({"opennow_environment", "700"});
        Boot(false);
        EXPECT_EQ(gm->GetClaimCoin(), 700 * c.multiple);
        engine.reset();
        remote.clear();
    }
}

// Booting at level one is enough to store the key as 1, so the claim stays closed when the player
// later reaches a paying level.
TEST_F(Flow, ANewPlayerNeverSeesTheClaimAndItClosesForGood) {
    Boot(false);
    EXPECT_FALSE(prefs->IsClaimCoinReady());
    EXPECT_EQ(store.GetInt(PreferenceKeys::ClaimCoin), 1);
}

// In chest mode a full chest bar holds the panel back to 3.75 s (the chest room's turn).
TEST_F(Flow, AFullChestBarDelaysThePanel) {
    // The experience that fills the bar grows with the rooms opened: 10 for none, 15 for one, 60
    // for six, and still 60 for nine. Each size is tested at one below and at the exact value,
    // except for the last.
    struct Case {
        int roomsOpened;
        int chestExp;
        bool full;
    } cases[] = {{0, 9, false},  {0, 10, true}, {1, 14, false}, {1, 15, true},
                 {6, 59, false}, {6, 60, true}, {9, 60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rooms " << c.roomsOpened << " exp " << c.chestExp);
        store.SetInt(PreferenceKeys::BarSize, c.roomsOpened);
        store.SetInt(PreferenceKeys::ChestExperience, c.chestExp);
        remote.push_back({"chest_mode", "true"});
        Boot(false);
        levelManager->CheckGameOver(false);
        engine->Advance(3.1);
        EXPECT_EQ(gm->LevelCompletedPanel->activeSelf(), !c.full);
        // This brings the total to 3.8 s, just past the longer delay, when the panel must be open
        // in both cases.
        engine->Advance(0.7);
        EXPECT_TRUE(gm->LevelCompletedPanel->activeSelf());
        engine.reset();
        remote.clear();
    }
}

TEST_F(Flow, RestartWithoutTheMenuRebuildsTheSavedLevelAndReportsItAgain) {
    lastLevel = 1;
    Boot(false);
    Events();
    // A leftover move count shows whether the restart clears it.
    gm->Handle_Move = 4;
    gm->Restart_OnClick();
    engine->Advance(0.1);
    EXPECT_STREQ(State(), "Select");
    EXPECT_EQ(gm->Handle_Move, 0);
    auto events = Events();
    EXPECT_EQ(Count(events, "restart_tapped"), 1);
    EXPECT_EQ(Count(events, "level_started"), 1);
    EXPECT_EQ(gameModeManager->CurrentGameModeInfo->LevelID_Index, 1);
}

TEST_F(Flow, RestartWithTheMenuRebuildsFromTheLimitRecordWithoutANewStart) {
    lastLevel = 2;
    Boot(true);
    tapToStart->TapToStart();
    engine->Advance(0.1);
    ASSERT_STREQ(State(), "Select");
    Events();
    gm->Restart_OnClick();
    // Checked before the next frame: the restart has told the start state not to create a level,
    // yet a level must exist once play resumes.
    EXPECT_FALSE(start->CreateLevel);
    engine->Advance(0.1);
    EXPECT_STREQ(State(), "Select");
    EXPECT_TRUE(levelManager->LevelCreated());
    auto events = Events();
    EXPECT_EQ(Count(events, "level_started"), 0);
    EXPECT_EQ(Count(events, "restart_tapped"), 1);
}

TEST_F(Flow, WithTheMenuAPassReturnsToTheMenuWithTheNextLevelBuilt) {
    lastLevel = 1;
    Boot(true);
    tapToStart->TapToStart();
    engine->Advance(0.1);
    levelManager->CheckGameOver(false);
    engine->Advance(3.1);
    gameOver->coinButton->Click();
    engine->Advance(1.7);
    EXPECT_STREQ(State(), "TapToStart");
    // The map keeps the index of the level just passed while the level manager already holds the
    // next one. The reward for index 1 is 5 * 2, so 10 coins.
    EXPECT_EQ(machine->MapCurrentLevel, 1);
    EXPECT_EQ(levelManager->CurrentLevel(), 2);
    EXPECT_EQ(levelManager->LevelText->text, "3");
    EXPECT_EQ(prefs->GetCoin(), 10.0f);
}

}  // namespace
