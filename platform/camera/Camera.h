#pragma once
// A perspective camera on a scene object. It looks along its transform's forward (+Z) with up (+Y), so
// camera rigs are placed and turned like any other object (LookAt works as expected).
//
// Screen points are window pixels with the origin at the top-left, the convention of the pointer and of
// the automation interface; z of a screen point is the distance in front of the camera in world units.
// Matrices follow OpenGL: the view matrix maps into a right-handed eye space looking down −Z, the
// projection maps depth to −1..1. Turning +Z forward into −Z mirrors handedness, so the renderer sees
// triangle windings reversed relative to the world.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/camera/Ray.h"
#include "platform/core/Component.h"

namespace tu {

class Camera : public Component {
    TU_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool isMainCamera = true;    // takes part in Main()
    uint32_t cullingMask = ~0u;  // layers the renderer draws for this camera
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    int depth = 0;  // cameras draw in increasing depth

    // Width over height: the screen's, unless set here (render targets, tests).
    float aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { mAspectOverride = 0.0f; }

    // The field of view across the width for the current aspect.
    float horizontalFieldOfView() const { return HorizontalFromVertical(fieldOfView, aspect()); }
    // Conversions between the two fields of view (degrees) at an aspect (width / height). A game that
    // must show the same width on every phone keeps the horizontal one and sets the vertical one from it.
    static float VerticalFromHorizontal(float horizontalDegrees, float aspect);
    static float HorizontalFromVertical(float verticalDegrees, float aspect);

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    // From the near plane through the screen point (pixels, top-left origin), direction of unit length.
    Ray ScreenPointToRay(glm::vec2 screenPoint) const;
    // x, y in pixels (top-left origin), z the distance in front of the camera (negative: behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The world point at screen (x, y) and distance z in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // Viewport coordinates: 0..1 across, 0 at the top, as for screen points; z as above.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;

    // The first enabled camera marked main, in the order cameras were enabled; none when there is none.
    static Camera* Main();
    // Every enabled camera, by depth then enable order: what the renderer draws.
    static std::vector<Camera*> AllCameras();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Lens {
        float fovRadians, aspect, nearPlane, farPlane;
    };
    // The settings made safe: a bad value is logged once and replaced, so a misconfigured camera still
    // draws something instead of dividing by zero.
    Lens SafeLens() const;
    glm::vec2 ScreenSize() const;

    float mAspectOverride = 0.0f;
    mutable bool mWarned = false;
};

}  // namespace tu
