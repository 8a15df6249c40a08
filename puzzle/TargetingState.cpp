/*
 * Polls for a tapped rod, sends the lifted end to its empty path and enters the placing state once
 * that move is done. A non-null mPath means the target is chosen and later taps are not read.
 */
#include "puzzle/TargetingState.h"

#include "puzzle/Path.h"
#include "puzzle/PlayContext.h"
#include "puzzle/Rod.h"

void TargetingState::OnEnable() {
    mPath = nullptr;
}

void TargetingState::SetTarget(Path* path) {
    const PlayContext c;
    mPath = path;
    if (c.controller) c.controller->Move(c.controller->MoveData, mPath);
}

void TargetingState::Update() {
    const PlayContext c;
    if (!c.controller) return;
    if (mPath) {
        if (c.controller->MoveData && c.controller->MoveData->IsDone() && c.machine)
            c.Enter(c.machine->PlacingState);
        return;
    }
    if (InputManager::RodQueue().empty()) return;
    Rod* rod = InputManager::GetRodFromQueue();
    Path* p = nullptr;
    if (rod && rod->GetEmptyPath(p)) {
        // A refused target leaves mPath null, so the choice stays open.
        if (!c.MayTarget(rod->RodName)) return;
        mPath = p;
        if (c.haptics) c.haptics->PlayActionMaded();
        c.controller->Move(c.controller->MoveData, mPath);
        return;
    }
    if (rod && c.haptics) c.haptics->PlayWarning();
    // The end stays in the air for another tap.
    InputManager::ResetQueue();
}
