// The move limit around a continued or restarted attempt: when input closes, which attempt a pending
// fail belongs to, what a retried first level may do, and an end still flying when the budget ends.
#include "game/tests/FlowFixture.h"
#include "puzzle/MoveCountdown.h"

namespace {

struct LimitFaults : FlowFixture {
    void Move() { ropeController->HandleMove(); }
};

TEST_F(LimitFaults, TheMoveThatSpendsTheBudgetClosesInputAtOnce) {
    levels[1] = GameModeInfo(int32_t(GameModes::MOVE), 2, 1);
    lastLevel = 1;
    Boot(false);
    Move();
    EXPECT_TRUE(inputManager->InputEnabled) << "one move left";
    Move();
    EXPECT_FALSE(inputManager->InputEnabled)
        << "closed in the frame of the move, not at the next physics step";
    engine->Advance(0.5);
    EXPECT_STREQ(State(), "SecondChance");
}

TEST_F(LimitFaults, ARestartRightAfterTheLastMoveIsNotFailedByTheOldAttempt) {
    levels[1] = GameModeInfo(int32_t(GameModes::MOVE), 1, 1);
    lastLevel = 1;
    Boot(false);
    Move();
    engine->Advance(0.1);  // the fail is pending
    gm->Restart(1, false);
    engine->Advance(1.0);
    EXPECT_STRNE(State(), "SecondChance");
    EXPECT_FALSE(machine->IsGameFinished());
    EXPECT_TRUE(inputManager->InputEnabled) << "the fresh attempt takes taps";
    Move();
    engine->Advance(0.5);
    EXPECT_STREQ(State(), "SecondChance") << "the fresh attempt still ends when its own budget is spent";
}

TEST_F(LimitFaults, ARetriedFirstLevelTakesTapsAgain) {
    levels[0] = GameModeInfo(int32_t(GameModes::MOVE), 1, 0);
    Boot(false);
    inputManager->InputEnabled = true;  // the first level's tutorial opens input as it starts
    Move();
    engine->Advance(0.5);
    ASSERT_STREQ(State(), "SecondChance");
    engine->Advance(2.5);
    secondChance->Fail();
    ASSERT_STREQ(State(), "LevelFailed");
    fail->Retry();
    engine->Advance(0.5);
    EXPECT_TRUE(inputManager->InputEnabled);
    for (int restart = 0; restart < 2; ++restart) {
        Move();
        engine->Advance(0.1);
        gm->Restart_OnClick();
        engine->Advance(0.5);
        EXPECT_TRUE(inputManager->InputEnabled) << "after a restart over a spent budget";
    }
}

TEST_F(LimitFaults, TheFailWaitsForAnEndInTheAirToLand) {
    levels[1] = GameModeInfo(int32_t(GameModes::MOVE), 1, 1);
    lastLevel = 1;
    Boot(false);
    Move();
    machine->ChangeState(*machine->HoldState);  // an over-stretched end is flying back to its slot
    engine->Advance(1.0);
    EXPECT_STREQ(State(), "Hold");
    machine->ChangeState(*machine->SelectState);  // it has landed
    engine->Advance(0.1);
    EXPECT_STREQ(State(), "SecondChance");

    // A state that never settles does not hold the attempt open for ever.
    gm->Restart(1, false);
    engine->Advance(0.5);
    Move();
    machine->ChangeState(*machine->TargetingState);
    engine->Advance(4.0);
    EXPECT_STREQ(State(), "SecondChance");
}

}  // namespace
