/*
 * Starts the lowering on enable, and once that is done stores the end in its slot and counts the
 * move. It then waits for contacts before ending the level or returning to SelectState.
 */
#include "puzzle/PlacingState.h"

#include "puzzle/PlayContext.h"

void PlacingState::OnEnable() {
    IsGameOverRequested = false;
    const PlayContext c;
    if (c.controller) c.controller->MoveY(c.controller->MoveData);
}

void PlacingState::Update() {
    const PlayContext c;
    if (!c.controller || !c.controller->MoveData) return;
    if (!c.controller->MoveData->IsDone()) return;
    if (!IsGameOverRequested) {
        if (c.haptics) c.haptics->PlayActionMaded();
        c.controller->MoveData->Switch();
        if (c.contacts) c.contacts->InitializeCollisionData();
        c.controller->HandleMove();
        // Without this flag, each update spent waiting for contacts would count the move again.
        IsGameOverRequested = true;
    }
    // Wait for the contact report of the next physics step.
    if (c.contacts && !c.contacts->IsDone()) return;
    if (c.levels && c.levels->CheckGameOver(false)) {
        if (c.machine) c.machine->GameOver(true, 1.5f);
        return;
    }
    if (c.machine) c.Enter(c.machine->SelectState);
}
