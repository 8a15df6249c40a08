/*
 * Matches the camera's vertical field of view to the screen each frame and moves the rig to a
 * viewpoint object, at once or by a glide. SetCameraState records both ends of the glide and its
 * start time, and Update plays it back against real time. Initialize must come first, since
 * nothing moves the rig until its pointer is set. Option changes take a separate path that places
 * the rig relative to the world origin.
 */
#include "game/CameraManager.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "game/CameraOptions.h"
#include "platform/camera/Camera.h"
#include "platform/time/Clock.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Screen.h"

float CameraManager::VerticalFieldOfView(float horizontalDegrees, float width, float height) {
    if (width <= 0.0f || height <= 0.0f) return horizontalDegrees;
    float h = glm::radians(horizontalDegrees) * 0.5f;
    // Half angles are related by their tangents: 45° across a 540 × 960 screen gives 2 ·
    // atan(0.4142 · 1.7778), about 72.7° of vertical view.
    return glm::degrees(2.0f * std::atan(std::tan(h) * height / width));
}

void CameraManager::Initialize(std::shared_ptr<::CameraOptions> cameraOptions) {
    CameraOptions = std::move(cameraOptions);
    Camera = &transform();
    // The options are shared and can outlive this component, so the callback holds a Ref and tests
    // it before the call.
    if (CameraOptions)
        CameraOptions->OnValueChanged = [self = tu::Ref<CameraManager>(this)] {
            if (self) self->OptionsChanged();
        };
}

void CameraManager::OnStart() {
    mCamera = gameObject().GetComponent<tu::Camera>();
}

void CameraManager::Update() {
    if (!mCamera) mCamera = gameObject().GetComponent<tu::Camera>();
    const tu::Screen& screen = tu::Screen::Main();
    if (mCamera)
        mCamera->fieldOfView = VerticalFieldOfView(horizontalFoV, float(screen.width), float(screen.height));
    if (!mGlide.active || !Camera) return;
    double elapsed = tu::Clock::Main().realtimeSinceStartup() - mGlide.start;
    // Capped at 1, so a late frame lands on the target instead of passing it.
    float t = mGlide.duration <= 0 ? 1.0f : float(std::min(1.0, elapsed / mGlide.duration));
    float e = tu::Evaluate(tu::Ease::OutQuad, t);
    Camera->SetPosition(glm::mix(mGlide.fromPos, mGlide.toPos, e));
    Camera->SetRotation(glm::slerp(mGlide.fromRot, mGlide.toRot, e));
    if (t >= 1.0f) mGlide.active = false;
}

void CameraManager::SetCameraState(CameraStates state, bool setInstant) {
    if (!Camera) return;
    // Cancelled before the viewpoint is looked up, so asking for one that is not set still stops a
    // running glide, while State keeps its old value.
    mGlide.active = false;
    const tu::Ref<tu::GameObject>* point = nullptr;
    switch (state) {
        case CameraStates::Gameplay:
            point = &NormalPoint;
            break;
        case CameraStates::StoreRope:
            point = &StoreRopePoint;
            break;
        case CameraStates::StoreEnvironment:
            point = &StoreEnvironmentPoint;
            break;
        case CameraStates::TapToStart:
            point = &TapToStartPoint;
            break;
    }
    if (!point || !*point) return;
    State = state;
    glm::vec3 pos = (*point)->transform().position();
    glm::quat rot = (*point)->transform().rotation();
    if (setInstant || AnimationSpeed <= 0.0f) {
        Camera->SetPosition(pos);
        Camera->SetRotation(rot);
        return;
    }
    glm::quat from = Camera->rotation();
    // The shortest way round.
    if (glm::dot(from, rot) < 0.0f) rot = -rot;
    mGlide = {true,          Camera->position(), pos, from, rot, tu::Clock::Main().realtimeSinceStartup(),
              AnimationSpeed};
}

void CameraManager::OptionsChanged() {
    if (!Camera || !CameraOptions) return;
    glm::vec3 p = Camera->position();
    float len = glm::length(p);
    // At the origin there is no direction to keep, and dividing by the length would fail, so the
    // rig goes out along -Z.
    glm::vec3 dir = len > 1e-6f ? p / len : glm::vec3(0, 0, -1);
    Camera->SetPosition(dir * CameraOptions->OffsetLength());
    // Angle is absolute but RotateAround turns by an amount, so the difference is applied: going
    // from 30 to 45 turns by 15.
    if (CameraOptions->Angle() != mCurrentAngle) {
        Camera->RotateAround(glm::vec3(0.0f), glm::vec3(0, 1, 0), CameraOptions->Angle() - mCurrentAngle);
        mCurrentAngle = CameraOptions->Angle();
    }
    Camera->LookAt(glm::vec3(0.0f));
}
