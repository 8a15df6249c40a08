#pragma once
// One movement of a rope end (lift, flight, lowering), advanced by RopeController each physics step.
// A record is reused across the legs of one move: SelectedPath stays the slot of origin.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "puzzle/Handle.h"

class Path;

class MoveData {
public:
    // Takes the end out of `selectedPath` (the slot is empty from now on) and starts a leg to
    // `targetPosition`, keeping the end's rotation.
    MoveData(Path* selectedPath, glm::vec3 targetPosition, float lerpSpeed);

    Path* TargetPath = nullptr;  // none until first aimed
    float LerpValue = 0.0f;

    Path* SelectedPath() const { return mSelectedPath; }
    glm::vec3 StartPos() const { return mStartPos; }
    glm::vec3 TargetPos() const { return mTargetPos; }
    glm::quat StartRotation() const { return mStartRotation; }
    glm::quat TargetRotation() const { return mTargetRotation; }
    const ::Handle& Handle() const { return mHandle; }
    bool IsDone() const { return mIsDone; }
    bool IsSwiched() const { return mIsSwiched; }
    float LerpSpeed() const { return mLerpSpeed; }

    void SetData(glm::vec3 position, glm::quat rotation, float lerpSpeed);
    // Aims at above `targetPath` at the current height, turning to face the level's centre if asked.
    void SetTarget(Path* targetPath, float lerpSpeed, bool rotateTowards);
    void Done() { mIsDone = true; }
    // Writes the end into TargetPath and lets the rods refresh.
    void Switch();

    // The rope end's scene object, or none once its rope is gone.
    tu::GameObject* End() const { return mHandle.RopeHandle.get(); }

private:
    Path* mSelectedPath = nullptr;
    glm::vec3 mStartPos{0.0f}, mTargetPos{0.0f};
    glm::quat mStartRotation{1, 0, 0, 0}, mTargetRotation{1, 0, 0, 0};
    ::Handle mHandle;
    bool mIsDone = false;
    bool mIsSwiched = false;
    float mLerpSpeed = 1.0f;
};
