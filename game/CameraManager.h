#pragma once
// Keeps a constant horizontal field of view on every screen shape and glides the camera rig between
// the four viewpoints.
#include <memory>

#include "game/CameraStates.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class CameraOptions;
namespace tu {
class Camera;
}

class CameraManager : public tu::Component {
    TU_COMPONENT(CameraManager)
public:
    std::shared_ptr<::CameraOptions> CameraOptions;
    tu::Transform* Camera = nullptr;  // this component's own transform, the rig
    tu::Camera* mCamera = nullptr;
    float horizontalFoV = 45.0f;
    tu::Ref<tu::GameObject> NormalPoint, StoreRopePoint, StoreEnvironmentPoint, TapToStartPoint;
    float AnimationSpeed = 0.5f;
    float mCurrentAngle = 0.0f;
    CameraStates State = CameraStates::Gameplay;  // code: the viewpoint last asked for

    void Initialize(std::shared_ptr<::CameraOptions> cameraOptions);
    void SetCameraState(CameraStates state, bool setInstant);
    // Degrees of vertical view that keep `horizontalDegrees` across a screen of that size.
    static float VerticalFieldOfView(float horizontalDegrees, float width, float height);
    bool IsGliding() const { return mGlide.active; }

protected:
    void OnStart() override;
    void Update() override;

private:
    void OptionsChanged();
    struct Glide {
        bool active = false;
        glm::vec3 fromPos{0.0f}, toPos{0.0f};
        glm::quat fromRot{1, 0, 0, 0}, toRot{1, 0, 0, 0};
        double start = 0, duration = 0;
    } mGlide;
};
