/*
 * Moves the play scene between its states and owns the running game mode, which carries the
 * level's time or move limit. GameStart prepares an attempt by hiding the counters, building the
 * mode from the level's record and entering the start state; FixedUpdate then ticks the mode until
 * mIsGameFinished is set. GameOver and TurnFailState set that flag and choose the screen that
 * follows, while SetGameMode and TurnGame3Move clear it for new play. The other controllers are
 * reached through GameManager::Instance, which may be null.
 */
#include "game/GameplayStateMachine.h"

#include <algorithm>

#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/GameOverState.h"
#include "game/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/tasks/DelayUtility.h"
#include "puzzle/GameModeManager.h"
#include "puzzle/HoldState.h"
#include "puzzle/InputManager.h"
#include "puzzle/MapState.h"
#include "puzzle/MoveCountPanel.h"
#include "puzzle/MoveCountdown.h"
#include "puzzle/Rod.h"
#include "puzzle/RopeController.h"
#include "puzzle/TimeCountdown.h"
#include "puzzle/TimeCountdownPanel.h"

namespace {
GameManager* GM() {
    return GameManager::Instance;
}

// A state missing from the scene is logged under its name and the machine stays where it is.
void Change(GameplayStateMachine& m, const tu::Ref<tu::GameObject>& state, const char* name) {
    if (state)
        m.ChangeState(*state);
    else
        tu::Log::Error("GameplayStateMachine has no ", name);
}

// The rod whose slot list holds `path`, or none.
Rod* RodOf(const Path* path) {
    GameManager* gm = GM();
    if (!gm || !gm->LevelManager || !path) return nullptr;
    // Compares addresses, so the path must point into a rod's own slot list; a copy of a slot
    // would find no rod.
    for (auto& rod : gm->LevelManager->Rods)
        if (rod)
            for (auto& p : rod->Paths)
                if (&p == path) return rod.get();
    return nullptr;
}
}  // namespace

// The map reads the controller and the preference component, both created before this machine.
void GameplayStateMachine::OnCreate() {
    tu::StateMachine::OnCreate();
    if (!MapState) return;
    const int giftExperience = PlayerPreferences::instance ? PlayerPreferences::instance->giftExperience : 0;
    // Levels per chest by whole division: 20 experience a level gives 5, and 30 gives 3. Zero
    // experience gives 0 instead of a division by zero.
    const int chestLevelInterval = giftExperience > 0 ? 100 / giftExperience : 0;
    LevelManager* levels = GM() ? GM()->LevelManager.get() : nullptr;
    // The callback keeps a plain pointer taken now, so the level manager must still exist whenever
    // the map calls it.
    MapState->Initialize(chestLevelInterval, 10, [levels](int interval) {
        if (levels) levels->SetEnvironmentToLevels(interval);
    });
}

// ResetAll has to come before SetGameMode, which shows the counter panel of the new mode; the
// other way round it would be hidden again.
void GameplayStateMachine::GameStart(int levelID_index) {
    ResetAll();
    SetGameMode(levelID_index);
    Change(*this, StartState, "StartState");
}

void GameplayStateMachine::SetGameMode(int levelID_index) {
    GameManager* gm = GM();
    if (!gm || !gm->LevelManager) return;
    std::shared_ptr<GameModeInfo> info = gm->LevelManager->GetCurrentGameModeInfo(levelID_index);
    std::shared_ptr<GameMode> mode;
    // Only timed and move-limited levels get a mode object. For the others mode stays null, which
    // FixedUpdate takes as a level without a limit.
    switch (GameModes(info->Mode)) {
        case GameModes::TIME:
            // Takes back the store button that GameManager::GameStart may have opened just before.
            gm->CloseStoreButton();
            if (TimeCountdownPanel) TimeCountdownPanel->gameObject().SetActive(true);
            mode = std::make_shared<TimeCountdown>(
                TimeCountdownPanel ? TimeCountdownPanel->TimeCountdownText : nullptr,
                TimeCountdownPanel ? TimeCountdownPanel->CountDownToStartText : nullptr, info);
            break;
        case GameModes::MOVE:
            gm->CloseStoreButton();
            if (MoveCountPanel) MoveCountPanel->gameObject().SetActive(true);
            mode = std::make_shared<MoveCountdown>(MoveCountPanel ? MoveCountPanel->MoveCountText : nullptr,
                                                   info);
            break;
        case GameModes::DIFFICULTY:
            gm->OpenStoreButton();
            break;
        default:
            break;
    }
    // Restart_OnClick reads this record to replay the same level ID.
    if (gm->GameModeManager) gm->GameModeManager->CurrentGameModeInfo = info;
    mCurrentGameMode = std::move(mode);
    ++mAttempt;
    // Taps made over the fail and second-chance cards were queued (the ray cast sees only rods):
    // a fresh attempt starts with none.
    InputManager::ResetQueue();
    // The first level leaves input to its tutorial, but what the move limit closed it opens again,
    // or a retried first level would never take a tap.
    if (gm->InputManager && (gm->LevelManager->CurrentLevel() != 0 || mInputClosedByLimit))
        gm->InputManager->InputEnabled = true;
    mInputClosedByLimit = false;
    mIsGameFinished = false;
}

// True when the ropes have finished moving and the player is not in the middle of a move. A
// missing rope controller or no current state does not count as unsettled.
bool GameplayStateMachine::PlaySettled() const {
    GameManager* gm = GM();
    if (gm && gm->RopeController && !gm->RopeController->IsAllDone()) return false;
    const tu::GameObject* current = currentState();
    return !current ||
           (current != HoldState.get() && current != TargetingState.get() && current != PlacingState.get());
}

void GameplayStateMachine::FixedUpdate() {
    if (!mIsGameFinished && mCurrentGameMode) {
        // Keep the mode alive through its own tick: a fail inside it may replace it.
        std::shared_ptr<GameMode> mode = mCurrentGameMode;
        mode->Iterate();
    }
}

// Revives a finished attempt with a fresh move limit of 3, if the remote switch allows it. It
// enters the select state and not the start state, so play goes on instead of starting over. The
// handle and duplicate counters begin again at 0.
void GameplayStateMachine::TurnGame3Move() {
    GameManager* gm = GM();
    if (!mIsGameFinished || !gm || !gm->MoveLevelsAB) return;
    gm->OpenStoreButton();
    InputManager::ResetQueue();
    gm->Handle_Move = 0;
    gm->DuplicateMove = 0;
    // A new record, so the level's own one keeps its original limit.
    auto record = std::make_shared<GameModeInfo>(
        int32_t(GameModes::MOVE), 3, gm->LevelManager ? gm->LevelManager->GetCurrentLevelID_Index(false) : 0);
    mCurrentGameMode =
        std::make_shared<MoveCountdown>(MoveCountPanel ? MoveCountPanel->MoveCountText : nullptr, record);
    if (gm->GameModeManager) gm->GameModeManager->CurrentGameModeInfo = record;
    ++mAttempt;
    mInputClosedByLimit = false;
    if (gm->InputManager) gm->InputManager->InputEnabled = true;
    if (MoveCountPanel) MoveCountPanel->gameObject().SetActive(true);
    Change(*this, SelectState, "SelectState");
    mIsGameFinished = false;
}

void GameplayStateMachine::GameOver(bool gameOver, float delay) {
    mIsGameFinished = true;
    GameManager* gm = GM();
    // A zero delay counts as a win without looking at the rods; with any other delay they must all
    // be finished.
    const bool challengeWon = gm && gm->IsChallenge &&
                              (delay == 0.0f || (gm->LevelManager && gm->LevelManager->CheckRodsFinished()));
    if (gameOver && challengeWon) {
        // A won challenge shows nothing for a moment, then its own win screen.
        Exit();
        // With a delay of 1.5 the win screen comes after 3 s. The controller is looked up again
        // inside the callback, because the one from now may be gone by then.
        tu::DelayUtility::DelayedAction(
            *this,
            [this] {
                Change(*this, ChallengeWinState, "ChallengeWinState");
                if (GameManager* g = GM(); g && g->IsShowChest) g->CloseChestSlider();
            },
            2.0 * delay, false);
        return;
    }
    // Set before the state is opened below, so that it is in place on entry. The :: is needed
    // because the member of the same name hides the class.
    if (delay == 0.0f && GameOverState)
        if (auto* s = GameOverState->GetComponent<::GameOverState>()) s->IsInstantShow = true;
    OpenGameOverState();
}

void GameplayStateMachine::OpenGameOverState() {
    Change(*this, GameOverState, "GameOverState");
}

// A failed challenge is over at once, while a normal level first offers a second chance.
void GameplayStateMachine::TurnFailState() {
    mIsGameFinished = true;
    GameManager* gm = GM();
    if (gm && gm->IsChallenge)
        Change(*this, ChallengeFailState, "ChallengeFailState");
    else
        Change(*this, SecondChanceState, "SecondChanceState");
}

void GameplayStateMachine::TurnChallengeReachedState() {
    Change(*this, ChallengeReachedState, "ChallengeReachedState");
}

void GameplayStateMachine::TurnTapToStartState() {
    GameManager* gm = GM();
    // -1 means no level has been noted yet; otherwise NextLevel has stored the level just passed.
    if (MapCurrentLevel == -1 && gm && gm->LevelManager) MapCurrentLevel = gm->LevelManager->CurrentLevel();
    // The map shows itself once per level number and goes on to the menu by itself.
    if (::MapState::IsMapRemotelyOpen && MapState && TapToStartState &&
        MapState->ShowMapState(*TapToStartState, MapCurrentLevel + 2))
        return;
    Change(*this, TapToStartState, "TapToStartState");
}

// Goes through the controller, whose GameStart calls back into the one here, so this sets up a
// whole new attempt and not just a state.
void GameplayStateMachine::TurnStartState() {
    GameManager* gm = GM();
    if (gm && gm->LevelManager) gm->GameStart(gm->LevelManager->GetCurrentLevelID_Index(false));
}

// Puts the picked-up piece back into the hold state, not the select state, and needs a move in
// progress.
void GameplayStateMachine::TurnSelectState() {
    GameManager* gm = GM();
    if (!gm || !gm->RopeController || !gm->RopeController->MoveData) {
        tu::Log::Warning("TurnSelectState without a move in progress");
        return;
    }
    // Holding a share keeps the move alive through the state change below, even if the rope
    // controller lets go of it.
    std::shared_ptr<MoveData> move = gm->RopeController->MoveData;
    // A switch onto another rod's slot is undone by clearing the target's handle; within one rod
    // the handle stays.
    if (move->IsSwiched() && move->TargetPath && RodOf(move->SelectedPath()) != RodOf(move->TargetPath))
        move->TargetPath->Handle.reset();
    Change(*this, HoldState, "HoldState");
    // The target is given after the change, once the hold state has been entered.
    if (HoldState)
        if (auto* hold = HoldState->GetComponent<::HoldState>()) hold->SetTarget(move->SelectedPath());
}

void GameplayStateMachine::OpenChestState() {
    GameManager* gm = GM();
    if (gm && gm->IsShowChest) gm->CloseChestSlider();
    if (ChestState) {
        ChangeState(*ChestState);
        return;
    }
    // A scene without a chest room still has to reach the level-complete panel.
    tu::Log::Error("GameplayStateMachine has no ChestState");
    if (gm) gm->OpenLevelCompletedPanel();
}

// Only hides the two counter panels. The mode, the finished flag and the current state stay as
// they are.
void GameplayStateMachine::ResetAll() {
    if (MoveCountPanel) MoveCountPanel->gameObject().SetActive(false);
    if (TimeCountdownPanel) TimeCountdownPanel->gameObject().SetActive(false);
}
