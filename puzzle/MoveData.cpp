/*
 * Carries a rope end between slots: the constructor takes it out, SetTarget aims a leg and Switch
 * stores it in the target. In between, the origin slot is empty and the record's own handle tracks
 * the end.
 */
#include "puzzle/MoveData.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "game/GameManager.h"
#include "puzzle/Path.h"
#include "puzzle/RopeController.h"

namespace {

// The rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    const glm::vec3 z = glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    // An `up` parallel to `z` gives a zero cross product that cannot be normalized, so world Y
    // stands in, then plain X if `z` is vertical too.
    if (glm::dot(x, x) < 1e-12f) x = glm::cross(glm::vec3(0, 1, 0), z);
    if (glm::dot(x, x) < 1e-12f) x = glm::vec3(1, 0, 0);
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace

MoveData::MoveData(Path* selectedPath, glm::vec3 targetPosition, float lerpSpeed)
    : mSelectedPath(selectedPath) {
    // Copy before the reset empties the slot; End() below reads this copy.
    if (selectedPath && selectedPath->Handle) mHandle = *selectedPath->Handle;
    if (selectedPath) selectedPath->Handle.reset();
    const glm::quat rotation = End() ? End()->transform().rotation() : glm::quat(1, 0, 0, 0);
    SetData(targetPosition, rotation, lerpSpeed);
}

void MoveData::SetData(glm::vec3 position, glm::quat rotation, float lerpSpeed) {
    // A leg starts from the end's present pose, so aiming again in mid-flight causes no jump.
    if (tu::GameObject* end = End()) {
        mStartPos = end->transform().position();
        mStartRotation = end->transform().rotation();
    }
    mTargetPos = position;
    mTargetRotation = rotation;
    LerpValue = 0.0f;
    mLerpSpeed = lerpSpeed;
    mIsDone = false;
}

void MoveData::SetTarget(Path* targetPath, float lerpSpeed, bool rotateTowards) {
    TargetPath = targetPath;
    tu::GameObject* end = End();
    const glm::vec3 current = end ? end->transform().position() : mTargetPos;
    const glm::quat currentRotation = end ? end->transform().rotation() : mTargetRotation;
    const glm::vec3 p =
        targetPath && targetPath->Target ? targetPath->Target->transform().position() : current;
    glm::quat rotation = currentRotation;
    // Face the level's centre from above the slot; a slot right at the centre keeps its heading.
    if (rotateTowards && (p.x * p.x + p.z * p.z) > 1e-12f)
        rotation = LookRotation(glm::vec3(-p.x, 0.0f, -p.z), currentRotation * glm::vec3(0, 1, 0));
    // Height stays the end's own: from (1, 5, 0), a slot at (4, 2, 3) gives the target (4, 5, 3).
    SetData(glm::vec3(p.x, current.y, p.z), rotation, lerpSpeed);
}

void MoveData::Switch() {
    // Clear the origin first: if the end returns to the same slot, the opposite order would erase
    // it.
    if (mSelectedPath) mSelectedPath->Handle.reset();
    if (TargetPath) TargetPath->Handle = mHandle;
    mIsSwiched = true;
    if (GameManager* gm = GameManager::Instance; gm && gm->RopeController)
        gm->RopeController->CheckRodColors();
}
