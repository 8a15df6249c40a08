/*
 * Moves a lifted rope end after the held pointer, lowers it into a path on release, and then
 * decides which state follows. Update drives it by polling: FollowFinger runs while the key is
 * pressed, SelectTarget starts the drop, and CheckStateChange waits until the drop task has ended.
 * isStateOver separates steering from dropping, and SetTarget can force the switch from outside.
 * The controller's MoveData is what the steps share.
 */
#include "puzzle/HoldState.h"

#include <glm/geometric.hpp>

#include "platform/tasks/TaskScheduler.h"
#include "platform/time/Clock.h"
#include "puzzle/Path.h"
#include "puzzle/PlayContext.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"

void HoldState::OnEnable() {
    // The same component serves one lift after another. A leftover isStateOver would skip steering
    // and go straight to CheckStateChange, and a leftover mTargetPath would be taken as the new
    // target.
    mTargetPath = nullptr;
    isStateOver = false;
    backToPlaceRoutine = {};
    IsGameOverRequested = false;
    mDroppedByFinger = false;
}

void HoldState::OnDisable() {
    // Taps during the drop of a released end wait for the select state, as they do while a tapped end
    // flies; only an end sent home (an over-stretched rope) drops what was tapped meanwhile.
    if (!mDroppedByFinger) InputManager::ResetQueue();
}

void HoldState::Update() {
    const PlayContext c;
    if (!c.controller) return;
    if (!isStateOver) {
        const KeyState key = InputManager::Mouse0KeyState();
        const auto& move = c.controller->MoveData;
        // While the key is held but the earlier movement is not done, neither branch runs, so
        // steering does not fight that movement. None counts as a release as well, so the end also
        // drops when InputManager reports None because input is off.
        if (key == KeyState::Pressed && move && move->IsDone())
            FollowFinger();
        else if (key == KeyState::Up || key == KeyState::None)
            SelectTarget();
    }
    if (isStateOver && !tu::Tasks::IsRunning(backToPlaceRoutine)) CheckStateChange();
}

void HoldState::FollowFinger() {
    const PlayContext c;
    if (!c.input || !c.controller->MoveData) return;
    tu::GameObject* end = c.controller->MoveData->End();
    auto hit = c.input->CastPointer(InputManager::BaseLayer);
    if (!end || !hit) return;
    const float up = RopeController::UpValue;
    const glm::vec3 h = hit->point;
    glm::vec3 d = c.input->CameraPosition() - h;
    // A zero vector cannot be normalised, so a camera exactly at the hit point gives no sideways
    // shift.
    d = glm::dot(d, d) > 0.0f ? glm::normalize(d) : glm::vec3(0.0f);
    // The height is fixed at UpValue, and the hit point is shifted sideways towards the camera.
    // With d = (0, 0.8, 0.6), z moves by 0.6 times UpValue.
    const glm::vec3 goal(h.x + up * d.x, up, h.z + up * d.z);
    const glm::vec3 from = end->transform().position();
    const glm::vec3 delta = goal - from;
    const float dist = glm::length(delta);
    const float step = mSpeed * float(tu::Clock::Main().deltaTime());
    // A goal within one step is taken exactly, which prevents overshoot and a division by zero. At
    // speed 0.2 and a 0.02 s frame, the step is 0.004 units.
    end->transform().SetPosition(dist <= step || dist == 0.0f ? goal : from + delta / dist * step);
}

void HoldState::SelectTarget() {
    const PlayContext c;
    std::shared_ptr<MoveData> moveData = c.controller->MoveData;
    if (!moveData) return;
    if (c.input) {
        if (auto hit = c.input->CastPointer(InputManager::RodLayer)) {
            Rod* rod = nullptr;
            for (tu::GameObject* o = hit->object; o && !rod; o = o->parent()) rod = o->GetComponent<Rod>();
            // A refusal only plays the warning and does not return: the drop continues below,
            // using SelectedPath if no target is set.
            if (rod && !rod->GetEmptyPath(mTargetPath)) {
                if (c.haptics) c.haptics->PlayWarning();
            } else if (rod && !c.MayTarget(rod->RodName)) {
                return;  // asked again next frame; the end waits in the air
            }
        }
    }
    Path* toPath = mTargetPath ? mTargetPath : moveData->SelectedPath();
    mTargetPath = toPath;
    isStateOver = true;
    mDroppedByFinger = true;
    backToPlaceRoutine = tu::Tasks::Start(*this, BackToPlaceRoutine(moveData, toPath));
}

void HoldState::SetTarget(Path* path) {
    const PlayContext c;
    if (!c.controller || !c.controller->MoveData) return;
    mTargetPath = path;
    isStateOver = true;
    // With this flag cleared, OnDisable empties the tap queue once the state ends.
    mDroppedByFinger = false;
    // A drop already on its way is replaced, so the end is not lowered twice.
    if (backToPlaceRoutine) tu::Tasks::Stop(backToPlaceRoutine);
    backToPlaceRoutine = tu::Tasks::Start(*this, BackToPlaceRoutine(c.controller->MoveData, path));
}

// The coroutine keeps its own shared_ptr to the move, so the data outlives the waits even if the
// controller's MoveData is replaced. PlayContext is rebuilt after a wait rather than held across
// it.
tu::Task HoldState::BackToPlaceRoutine(std::shared_ptr<MoveData> moveData, Path* toPath) {
    {
        const PlayContext c;
        c.controller->Move(moveData, toPath);
        if (c.haptics) c.haptics->PlayActionMaded();
    }
    co_await tu::WaitUntil([moveData] { return moveData->IsDone(); });
    if (const PlayContext c; c.controller) c.controller->MoveY(moveData);
    co_await tu::WaitUntil([moveData] { return moveData->IsDone(); });
    const PlayContext c;
    if (c.haptics) c.haptics->PlayActionMaded();
    moveData->Switch();
    // Places the end exactly on its target once both movements are done, whatever small offset
    // they left.
    if (tu::GameObject* end = moveData->End(); end && toPath && toPath->Target)
        end->transform().SetPosition(toPath->Target->transform().position());
    if (c.levels)
        for (const tu::Ref<Rope>& rope : c.levels->Ropes)
            if (rope) rope->IsTurningBack = false;
    backToPlaceRoutine = {};
}

void HoldState::CheckStateChange() {
    const PlayContext c;
    // The check takes two frames: the first call refreshes the collision data and returns, the
    // next one asks CheckGameOver. HandleMove and the return to SelectState happen only if the
    // game is not over.
    if (!IsGameOverRequested) {
        if (c.contacts) c.contacts->InitializeCollisionData();
        IsGameOverRequested = true;
        return;
    }
    if (c.levels && c.levels->CheckGameOver(true)) {
        if (c.machine) c.machine->GameOver(true, 1.5f);
        return;
    }
    c.controller->HandleMove();
    if (c.machine) c.Enter(c.machine->SelectState);
}
