/*
 * Runs a booted game against a level's move or time limit and checks the panels, the input lock
 * and the state it ends in. Each flow test writes the level's GameModeInfo, and any remote switch,
 * before Boot, then alternates moves with engine->Advance. Advancing matters because a move made
 * here only raises counters, which the limit picks up at a later physics step. Spending the budget
 * leads to SecondChance, and from there to a continued attempt or to LevelFailed and a retry.
 */
#include "game/tests/FlowFixture.h"
#include "puzzle/MoveCountdown.h"
#include "puzzle/TimeCountdown.h"

namespace {

struct Limits : FlowFixture {
    tu::Text& Moves() { return *machine->MoveCountPanel->MoveCountText; }
    tu::Text& Clock() { return *machine->TimeCountdownPanel->TimeCountdownText; }
    tu::Text& GetReady() { return *machine->TimeCountdownPanel->CountDownToStartText; }
    // A move completed by the rope controller.
    void Move(bool backIntoItsOwnSlot = false) {
        // A move back into its own slot raises both counters, so the budget is charged their
        // difference: four moves with one duplicate cost three.
        ++gm->Handle_Move;
        if (backIntoItsOwnSlot) ++gm->DuplicateMove;
    }
};

TEST(ClockText, MinutesKeepTheirLeadingZeroOnlyBelowTen) {
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{125, "02:05"}, {600, "10:00"}, {60, "01:00"},  {0, "00:00"},
                 {9, "00:09"},   {599, "09:59"}, {3599, "59:59"}};
    // 599 and 600 sit on either side of the point where the minutes gain a second digit of their
    // own.
    for (const auto& c : cases) EXPECT_EQ(TimeCountdown::ClockText(c.seconds), c.text) << c.seconds;
}

TEST_F(Limits, TheLimitOfTheLevelDecidesPanelsAndStoreButton) {
    struct Case {
        GameModes mode;
        bool moves, clock, store;
    } cases[] = {{GameModes::DIFFICULTY, false, false, true},
                 {GameModes::MOVE, true, false, false},
                 {GameModes::TIME, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        levels[1] = GameModeInfo(int32_t(c.mode), 30, 1);
        lastLevel = 1;
        Boot(false);
        EXPECT_EQ(machine->MoveCountPanel->gameObject().activeSelf(), c.moves);
        EXPECT_EQ(machine->TimeCountdownPanel->gameObject().activeSelf(), c.clock);
        EXPECT_EQ(storeButton->activeSelf(), c.store);
        // A level without a limit has no game mode object, so callers must expect null here.
        EXPECT_EQ(machine->CurrentGameMode() != nullptr, c.mode != GameModes::DIFFICULTY);
        // The running game is dropped and the remote values cleared so that the next case boots
        // from a fresh state.
        engine.reset();
        remote.clear();
    }
}

TEST_F(Limits, TheMoveBudgetFailsFourTenthsOfASecondAfterTheLastMove) {
    levels[0] = GameModeInfo(int32_t(GameModes::MOVE), 3, 0);
    Boot(false);
    engine->Advance(0.1);
    EXPECT_EQ(Moves().text, "3");
    Move();
    engine->Advance(0.1);
    EXPECT_EQ(Moves().text, "2");
    Move(true);  // back into its own slot: costs nothing
    engine->Advance(0.1);
    EXPECT_EQ(Moves().text, "2");
    // Two moves before one physics step must both be charged, taking the counter from 2 straight
    // to 0.
    Move();
    Move();
    engine->Advance(0.05);  // the next physics step counts it and starts the end
    EXPECT_EQ(Moves().text, "0");
    EXPECT_FALSE(inputManager->InputEnabled);
    // The checks bracket the delay: 0.35 s after the last move the state is still Select, at 0.45
    // s it has failed.
    engine->Advance(0.3);
    EXPECT_STREQ(State(), "Select");
    engine->Advance(0.1);
    EXPECT_STREQ(State(), "SecondChance");
    EXPECT_TRUE(machine->IsGameFinished());
    EXPECT_EQ(Count(Events(), "level_failed"), 1);
}

TEST_F(Limits, ALastMoveThatSolvesTheLevelIsNotAFail) {
    levels[0] = GameModeInfo(int32_t(GameModes::MOVE), 1, 0);
    Boot(false);
    Move();
    engine->Advance(0.05);
    // Arrives 0.05 s after the last move, inside the 0.4 s wait, so the win has to override the
    // pending fail. The full second that follows would expose a late one.
    levelManager->CheckGameOver(false);  // the placing state finds every rod finished
    engine->Advance(1.0);
    EXPECT_STREQ(State(), "GameOver");
}

TEST_F(Limits, SecondChanceOffersThreeMovesOnlyWithTheMoveLevelSwitch) {
    for (bool moveLevels : {false, true}) {
        SCOPED_TRACE(moveLevels);
        levels[0] = GameModeInfo(int32_t(GameModes::TIME), 5, 0);
        if (moveLevels) remote.push_back({"move_levels", "true"});
        Boot(false);
        // Long enough for the get-ready phase of about four seconds plus the five seconds on the
        // clock.
        engine->Advance(11.0);
        ASSERT_STREQ(State(), "SecondChance");
        EXPECT_EQ(secondChance->titleText->text, "SO CLOSE");
        EXPECT_EQ(secondChance->circleText->text, "3 MOVES");
        EXPECT_FALSE(secondChance->continueButton->IsInteractable());  // no rewarded video yet
        // Called directly because the button is not interactable. Without the switch the call
        // changes nothing; with it, the attempt that began on a clock goes on as a move level with
        // a budget of 3.
        secondChance->Continue();
        if (!moveLevels) {
            EXPECT_STREQ(State(), "SecondChance");
        } else {
            EXPECT_STREQ(State(), "Select");
            EXPECT_EQ(gameModeManager->CurrentGameModeInfo->Mode, int32_t(GameModes::MOVE));
            EXPECT_EQ(gameModeManager->CurrentGameModeInfo->MaxValue, 3);
            engine->Advance(0.05);
            EXPECT_EQ(Moves().text, "3");
        }
        engine.reset();
        remote.clear();
    }
}

TEST_F(Limits, DecliningLeadsToTheFailedScreenAndRetryRebuildsTheLevel) {
    levels[0] = GameModeInfo(int32_t(GameModes::MOVE), 1, 0);
    Boot(false);
    Move();
    engine->Advance(0.5);
    ASSERT_STREQ(State(), "SecondChance");
    engine->Advance(1.0);
    // The decline button comes with a delay: still hidden 1.5 s after the last move, shown by 2.6
    // s.
    EXPECT_FALSE(secondChance->noThanksButton->gameObject().activeSelf());
    engine->Advance(1.1);
    EXPECT_TRUE(secondChance->noThanksButton->gameObject().activeSelf());
    // Reads off the events so far, so that the counts below cover only the decline and the retry.
    Events();
    secondChance->noThanksButton->Click();
    EXPECT_STREQ(State(), "LevelFailed");
    fail->Retry();
    engine->Advance(0.1);
    EXPECT_STREQ(State(), "Select");
    // The move counter must restart from zero, or the budget of 1 would already be spent when the
    // retried level begins.
    EXPECT_EQ(gm->Handle_Move, 0);
    engine->Advance(0.1);
    EXPECT_EQ(Moves().text, "1");
    auto events = Events();
    EXPECT_EQ(Count(events, "level_failed_retry_tapped"), 1);
    EXPECT_EQ(Count(events, "level_started"), 1);
}

// Running total of the advances: input is still closed at 0.05 s and open by 4.15 s, the clock
// shows 3 of its 6 seconds at 7.15 s, and it has run out by 10.25 s. The get-ready phase therefore
// costs the player no clock time.
TEST_F(Limits, TheClockWaitsOutTheGetReadyPhaseThenFailsAtZero) {
    levels[0] = GameModeInfo(int32_t(GameModes::TIME), 6, 0);
    Boot(false);
    engine->Advance(0.05);
    EXPECT_EQ(Clock().text, "00:06");
    EXPECT_EQ(GetReady().text, "3");
    EXPECT_FALSE(inputManager->InputEnabled);
    engine->Advance(2.0);
    EXPECT_EQ(GetReady().text, "2");
    engine->Advance(2.1);
    EXPECT_FALSE(GetReady().gameObject().activeSelf());
    EXPECT_TRUE(inputManager->InputEnabled);
    engine->Advance(3.0);
    EXPECT_EQ(Clock().text, "00:03");
    EXPECT_STREQ(State(), "Select");
    engine->Advance(3.1);
    EXPECT_EQ(Clock().text, "00:00");
    EXPECT_STREQ(State(), "SecondChance");
}

}  // namespace

namespace {

TEST_F(Limits, ASpentMovePunchesTheCounterAndTheLastThreeMovesShowTheWarning) {
    levels[0] = GameModeInfo(int32_t(GameModes::MOVE), 5, 0);
    Boot(false);
    engine->Advance(0.1);
    const MoveCountPanel& panel = *machine->MoveCountPanel;
    EXPECT_EQ(Moves().color, panel.CountColor);
    EXPECT_EQ(Moves().transform().localScale, glm::vec3(1.0f)) << "setting the count up does not punch";
    Move();
    engine->Advance(0.1);
    EXPECT_EQ(Moves().text, "4");
    EXPECT_NE(Moves().transform().localScale, glm::vec3(1.0f)) << "the counter did not punch";
    EXPECT_EQ(Moves().color, panel.CountColor);
    // The punch is over within 0.4 s of the move, so the scale can be compared exactly.
    engine->Advance(0.3);
    EXPECT_EQ(Moves().transform().localScale, glm::vec3(1.0f)) << "a punch ends where it started";
    // Overlapping punches could take an already enlarged scale as their starting point and leave
    // the text the wrong size. The count goes from 4, which does not warn, to 2, which does.
    Move();
    Move();  // two in one step: one punch, ending at the same scale
    engine->Advance(0.5);
    EXPECT_EQ(Moves().text, "2");
    EXPECT_EQ(Moves().color, panel.WarningColor) << "few moves left and the counter does not warn";
    EXPECT_EQ(Moves().transform().localScale, glm::vec3(1.0f));
}

}  // namespace
