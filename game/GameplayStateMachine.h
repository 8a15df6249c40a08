#pragma once
// The screen states of the play scene: menu, level build, the four play states, level end, second
// chance and level failed. Also owns the limit of the attempt and ticks it every physics step.
#include <cstdint>
#include <memory>

#include "platform/statemachine/StateMachine.h"

class GameMode;
class MapState;
class MoveCountPanel;
class TimeCountdownPanel;

class GameplayStateMachine : public tu::StateMachine {
    TU_COMPONENT(GameplayStateMachine)
public:
    tu::Ref<tu::GameObject> TapToStartState;
    tu::Ref<tu::GameObject> StartState;
    tu::Ref<tu::GameObject> SelectState;
    tu::Ref<tu::GameObject> HoldState;
    tu::Ref<tu::GameObject> TargetingState;
    tu::Ref<tu::GameObject> PlacingState;
    tu::Ref<tu::GameObject> GameOverState;
    tu::Ref<tu::GameObject> LevelFailedState;
    tu::Ref<tu::GameObject> SecondChanceState;
    tu::Ref<tu::GameObject> ChallengeReachedState;
    tu::Ref<tu::GameObject> ChallengeWinState;
    tu::Ref<tu::GameObject> ChallengeFailState;
    tu::Ref<tu::GameObject> ChestState;
    tu::Ref<::MoveCountPanel> MoveCountPanel;
    tu::Ref<::TimeCountdownPanel> TimeCountdownPanel;
    tu::Ref<::MapState> MapState;
    int MapCurrentLevel = -1;

    GameMode* CurrentGameMode() const { return mCurrentGameMode.get(); }
    bool IsGameFinished() const { return mIsGameFinished; }
    void SetIsGameFinished(bool value) { mIsGameFinished = value; }
    // Which attempt is being played: a new number for every start of a limit (a level's start or
    // restart, the three extra moves), so a pending end of an earlier attempt can tell it is stale.
    uint64_t Attempt() const { return mAttempt; }
    // The move limit closed input when its budget ran out; the next attempt opens it again.
    void SetInputClosedByLimit() { mInputClosedByLimit = true; }
    // Whether no rope end is lifted or flying, so an attempt can end without leaving one in the air.
    bool PlaySettled() const;

    void GameStart(int levelID_index);
    void SetGameMode(int levelID_index);
    void TurnGame3Move();
    void GameOver(bool gameOver, float delay);
    void OpenGameOverState();
    void TurnFailState();
    void TurnChallengeReachedState();
    void TurnTapToStartState();
    void TurnStartState();
    void TurnSelectState();
    void OpenChestState();
    void ResetAll();

protected:
    void OnCreate() override;
    void FixedUpdate() override;

private:
    std::shared_ptr<GameMode> mCurrentGameMode;
    bool mIsGameFinished = false;
    uint64_t mAttempt = 0;
    bool mInputClosedByLimit = false;
};
