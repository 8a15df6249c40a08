#include "puzzle/SelectState.h"

#include <utility>

#include "platform/tasks/TaskScheduler.h"
#include "puzzle/Path.h"
#include "puzzle/PlayContext.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"

void SelectState::OnEnable() {
    mSelectedPath = nullptr;
    mSelectedRod = nullptr;
    isFingerUp = false;
    // The target was tapped too before this state was entered.
    if (InputManager::RodQueue().size() > 1) isFingerUp = true;
    // The queued tap was made while the last move landed and its finger has already left: no finger
    // holds the end it lifts, and where the finger let go (a quick drag) is its target.
    const KeyState key = InputManager::Mouse0KeyState();
    mLetGoEarly = !InputManager::RodQueue().empty() && key != KeyState::Down && key != KeyState::Pressed;
    if (mLetGoEarly) isFingerUp = true;
    StopFinishRoutine();
    mFinishRoutine = tu::Tasks::Start(*this, CheckFinishKnodeRoutine());
}

void SelectState::StopFinishRoutine() {
    if (mFinishRoutine) tu::Tasks::Stop(mFinishRoutine);
    mFinishRoutine = {};
}

void SelectState::Update() {
    const PlayContext c;
    if (!c.controller) return;
    if (!mSelectedPath) {
        if (InputManager::RodQueue().empty()) return;
        StopFinishRoutine();
        c.SetSolverEnabled(true);
        Rod* rod = InputManager::GetRodFromQueue();
        const bool letGoEarly = std::exchange(mLetGoEarly, false);
        Path* path = nullptr;
        if (!rod || !rod->TopElement(path)) {
            InputManager::ResetQueue();
            return;
        }
        if (!c.MayLift(rod->RodName)) return;
        if (Rope* rope = path->GetRope(); rope && rope->IsFinished()) return;
        if (c.sound) c.sound->PlayChainUp();
        mSelectedPath = path;
        mSelectedRod = rod;
        if (c.haptics) c.haptics->PlayActionMaded();
        c.controller->MoveData = c.controller->MoveY(path, true);
        if (letGoEarly && c.input) c.input->QueueLetGoTarget(rod);
        return;
    }
    if (InputManager::Mouse0KeyState() == KeyState::Up) {
        isFingerUp = true;
        // A quick drag lets go before the end is up: where it let go is the target.
        if (c.input) c.input->QueueReleaseTarget(mSelectedRod);
        return;
    }
    if (c.controller->MoveData && c.controller->MoveData->IsDone()) {
        if (c.input && c.input->TapToStartInput) {
            isFingerUp = true;
            c.input->TapToStartInput = false;
        }
        if (c.machine) c.Enter(isFingerUp ? c.machine->TargetingState : c.machine->HoldState);
        c.controller->CheckRodColors();
    }
}

tu::Task SelectState::CheckFinishKnodeRoutine() {
    for (int i = 0; i < 3; ++i) {
        co_await tu::WaitForSeconds(0.6);
        const PlayContext c;
        // Asks for the contact report of the next physics step; the wait below lets that step run
        // before the level is judged.
        if (c.contacts) c.contacts->InitializeCollisionData();
        co_await tu::NextPhysicsStep();
        // The context is fetched again, as the scene may have changed during the wait.
        const PlayContext after;
        if (after.levels) after.levels->CheckGameOver(false);
    }
    // With three rounds of 0.6 s before it, the solver goes to sleep after about 3.8 s without a
    // tap.
    co_await tu::WaitForSeconds(2.0);
    // The store screen, which keeps the ropes moving behind it, comes with the store.
    PlayContext().SetSolverEnabled(false);
}
