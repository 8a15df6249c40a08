#pragma once
// Play state: waits for a tapped rod and lifts its top rope end, then hands over to the hold state
// (finger still down) or the targeting state (released, or the target already tapped).
#include "platform/statemachine/StateMachine.h"
#include "platform/tasks/Task.h"

class Path;
class Rod;

class SelectState : public tu::State {
    TU_COMPONENT(SelectState)
public:
    Path* mSelectedPath = nullptr;
    const Rod* mSelectedRod = nullptr;  // the rod the end is being lifted from
    bool isFingerUp = false;
    bool mLetGoEarly = false;  // the queued tap's finger left before this state came: where it let go counts
    tu::TaskId mFinishRoutine;

    // Idle check: a level whose ropes came loose by themselves is passed; then the solver sleeps.
    tu::Task CheckFinishKnodeRoutine();

protected:
    void OnEnable() override;
    void Update() override;

private:
    void StopFinishRoutine();
};
