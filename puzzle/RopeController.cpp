/*
 * Each leg of a rope end's journey is driven by a shared record in mMoveDatas. The lift adds the
 * record, Move and the lowering MoveY give the same record a new target and make sure it is
 * listed, and FixedUpdate advances it until it snaps onto the target, is marked done and leaves
 * the list. SelectState keeps the lift's record in MoveData and polls IsDone before it hands over.
 */
#include "puzzle/RopeController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/time/Clock.h"
#include "puzzle/MoveCountdown.h"
#include "puzzle/Path.h"
#include "puzzle/Rod.h"
#include "puzzle/SoundManager.h"

std::shared_ptr<MoveData> RopeController::MoveY(Path* selectedPath, bool select) {
    glm::vec3 from(0.0f);
    // Without a full path there is no handle to read, so the lift starts from x = 0, z = 0.
    if (selectedPath && selectedPath->IsFull())
        from = selectedPath->Handle->RopeHandle->transform().position();
    const float speed = select ? mRopeOptions->YSpeed : mRopeOptions->Speed;
    auto record = std::make_shared<::MoveData>(selectedPath, glm::vec3(from.x, UpValue, from.z), speed);
    mMoveDatas.push_back(record);
    return record;
}

void RopeController::Move(const std::shared_ptr<::MoveData>& moveData, Path* targetPath) {
    if (!moveData) return;
    moveData->SetTarget(targetPath, mRopeOptions->Speed, true);
    // Removed first and then put at the back, so a record given a new target in mid-leg is still
    // listed once.
    std::erase(mMoveDatas, moveData);
    mMoveDatas.push_back(moveData);
}

void RopeController::MoveY(const std::shared_ptr<::MoveData>& moveData) {
    if (!moveData) return;
    const Path* target = moveData->TargetPath;
    const glm::vec3 anchor =
        target && target->Target ? target->Target->transform().position() : moveData->TargetPos();
    const tu::GameObject* end = moveData->End();
    // The end's present rotation becomes the target, so the snap that closes the lowering does not
    // turn it.
    moveData->SetData(anchor, end ? end->transform().rotation() : moveData->TargetRotation(),
                      mRopeOptions->Speed);
    Append(moveData);
}

void RopeController::Append(const std::shared_ptr<::MoveData>& moveData) {
    // One record is never advanced twice in a step.
    if (std::find(mMoveDatas.begin(), mMoveDatas.end(), moveData) == mMoveDatas.end())
        mMoveDatas.push_back(moveData);
}

bool RopeController::IsAllDone() const {
    // An empty list counts as done, which is also the case right after GameOver.
    return std::all_of(mMoveDatas.begin(), mMoveDatas.end(), [](const auto& m) { return m->IsDone(); });
}

void RopeController::HandleMove() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    // An end put back on the path it came from counts as a duplicate and, just below, as an
    // ordinary move too.
    if (MoveData && MoveData->SelectedPath() == MoveData->TargetPath) ++gm->DuplicateMove;
    ++gm->Handle_Move;
    MoveCountdown::MoveCounted();
    if (gm->soundManager) gm->soundManager->PlayChainDown();
}

void RopeController::CheckRodColors() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return;
    for (const tu::Ref<Rod>& rod : gm->LevelManager->Rods)
        if (rod) rod->CheckColor();
}

void RopeController::FixedUpdate() {
    const float dt = float(tu::Clock::Main().fixedDeltaTime());
    // Backwards, so finished records can be removed in place.
    for (size_t i = mMoveDatas.size(); i-- > 0;) {
        ::MoveData& m = *mMoveDatas[i];
        tu::GameObject* end = m.End();
        if (!end) {
            // Done comes before the erase, which may free the record that m refers to; m must not
            // be used after it.
            m.Done();
            mMoveDatas.erase(mMoveDatas.begin() + std::ptrdiff_t(i));
            continue;
        }
        // LerpValue is the share of the leg covered: at speed 1.9 a step of 0.02 s adds 0.038. The
        // last step can pass 1, so t is clamped; glm::lerp on quaternions takes only 0 to 1.
        m.LerpValue += m.LerpSpeed() * dt;
        const float t = std::clamp(m.LerpValue, 0.0f, 1.0f);
        const glm::vec3 position = m.StartPos() + (m.TargetPos() - m.StartPos()) * t;
        tu::Transform& tr = end->transform();
        tr.SetPosition(position);

        // Only the heading turns; the tilt of the end is left as it is.
        const glm::vec3 euler = tr.eulerAngles();
        // Blending two quaternions by component can give less than unit length, so the result is
        // normalized before the heading is read.
        const glm::quat blend = glm::normalize(glm::lerp(m.StartRotation(), m.TargetRotation(), t));
        const float heading = tu::Transform::QuatToEuler(blend).y;
        tr.SetEulerAngles(glm::vec3(euler.x, heading, euler.z));

        // A leg 1 unit long snaps at about t = 0.95, and at t = 1 the distance is 0. The snap sets
        // the whole target rotation, tilt included.
        if (glm::distance(position, m.TargetPos()) < mTolerance) {
            tr.SetPosition(m.TargetPos());
            tr.SetRotation(m.TargetRotation());
            m.Done();
            mMoveDatas.erase(mMoveDatas.begin() + std::ptrdiff_t(i));
        }
    }
}
