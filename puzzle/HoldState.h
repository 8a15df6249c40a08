#pragma once
// Play state: the lifted rope end follows the held finger at lift height and drops into the rod under
// the finger when released (or goes home).
#include <memory>

#include "platform/statemachine/StateMachine.h"
#include "platform/tasks/Task.h"

class Path;
class MoveData;

class HoldState : public tu::State {
    TU_COMPONENT(HoldState)
public:
    float mSpeed = 0.2f;  // follow speed, world units per second
    Path* mTargetPath = nullptr;
    bool isStateOver = false;
    tu::TaskId backToPlaceRoutine;
    bool IsGameOverRequested = false;

    // Sends the lifted end into `path` (an over-stretched rope goes home this way).
    void SetTarget(Path* path);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void FollowFinger();
    void SelectTarget();
    void CheckStateChange();
    tu::Task BackToPlaceRoutine(std::shared_ptr<MoveData> moveData, Path* toPath);
    // The finger let go over its target: taps made while the end drops are the player's next move.
    bool mDroppedByFinger = false;
};
