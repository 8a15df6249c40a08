/*
 * Keeps a list of the enabled cameras and converts between world space, a 0 to 1 viewport and
 * screen pixels, both with their origin at the top left. The projection matrix and the point
 * conversions all take their lens from SafeLens, so drawing and picking agree even when the public
 * fields hold unusable values. The screen conversions scale by the current screen size, and those
 * for points go through the viewport ones.
 */
#include "platform/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Screen.h"

namespace tu {

namespace {

// Holds plain pointers it does not own, in the order the cameras were enabled; OnDisable has to
// run before a camera dies, or its pointer would dangle here.
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// Keeps the projection away from the singular ends (0° and 180°).
constexpr float kMinFov = 0.01f, kMaxFov = 179.0f;

}  // namespace

void Camera::OnEnable() {
    Registry().push_back(this);
}

void Camera::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// With several main cameras the one enabled first wins; with none enabled the result is null.
Camera* Camera::Main() {
    for (Camera* c : Registry())
        if (c->isMainCamera) return c;
    return nullptr;
}

// Sorts a copy, so the order Main searches stays as it was; cameras of equal depth keep their
// enable order.
std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out = Registry();
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

float Camera::aspect() const {
    return mAspectOverride > 0.0f ? mAspectOverride : Screen::Main().aspect();
}

void Camera::SetAspect(float a) {
    // Written as a negated test so that NaN is refused too. Zero in the override means that
    // aspect() follows the screen.
    if (!(a > 0.0f) || !std::isfinite(a)) {
        Log::Warning("Camera ", gameObject().name, ": aspect ", a, " ignored, following the screen");
        mAspectOverride = 0.0f;
        return;
    }
    mAspectOverride = a;
}

// The half-angle's tangent scales with the aspect, not the angle itself: 90 degrees across at
// aspect 2 gives tan 45 / 2 = 0.5, about 53.1 degrees vertically.
float Camera::VerticalFromHorizontal(float horizontalDegrees, float aspect) {
    if (!(aspect > 0.0f)) return horizontalDegrees;
    float h = glm::radians(std::clamp(horizontalDegrees, kMinFov, kMaxFov));
    return glm::degrees(2.0f * std::atan(std::tan(h * 0.5f) / aspect));
}

float Camera::HorizontalFromVertical(float verticalDegrees, float aspect) {
    if (!(aspect > 0.0f)) return verticalDegrees;
    float v = glm::radians(std::clamp(verticalDegrees, kMinFov, kMaxFov));
    return glm::degrees(2.0f * std::atan(std::tan(v * 0.5f) * aspect));
}

Camera::Lens Camera::SafeLens() const {
    // Until the conversion at the end, fovRadians holds degrees.
    Lens l{fieldOfView, aspect(), nearClipPlane, farClipPlane};
    bool bad = false;
    if (!(l.fovRadians >= kMinFov && l.fovRadians <= kMaxFov)) {
        l.fovRadians = std::isfinite(l.fovRadians) ? std::clamp(l.fovRadians, kMinFov, kMaxFov) : 60.0f;
        bad = true;
    }
    if (!(l.aspect > 0.0f) || !std::isfinite(l.aspect)) l.aspect = 1.0f, bad = true;
    if (!(l.nearPlane > 0.0f) || !std::isfinite(l.nearPlane)) l.nearPlane = 0.01f, bad = true;
    // Checked after the near plane is repaired, since the far plane must lie beyond the near value
    // actually used.
    if (!(l.farPlane > l.nearPlane) || !std::isfinite(l.farPlane))
        l.farPlane = l.nearPlane + 1000.0f, bad = true;
    if (bad && !mWarned) {
        Log::Warning("Camera ", gameObject().name, ": unusable lens (fov ", fieldOfView, ", near ",
                     nearClipPlane, ", far ", farClipPlane, "), drawing with safe values");
        mWarned = true;
    }
    l.fovRadians = glm::radians(l.fovRadians);
    return l;
}

glm::vec2 Camera::ScreenSize() const {
    const Screen& s = Screen::Main();
    return {float(s.width), float(s.height)};
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // Scale on the rig must not squash the view: only position and rotation count.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The camera looks along its local +Z, while the projection expects the view along -Z, hence
    // the flip after the inverse.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
    Lens l = SafeLens();
    return glm::perspective(l.fovRadians, l.aspect, l.nearPlane, l.farPlane);
}

Ray Camera::ScreenPointToRay(glm::vec2 p) const {
    Lens l = SafeLens();
    glm::vec2 size = ScreenSize();
    float tanHalf = std::tan(l.fovRadians * 0.5f);
    glm::vec2 ndc(2.0f * p.x / size.x - 1.0f, 1.0f - 2.0f * p.y / size.y);
    glm::vec3 local(ndc.x * tanHalf * l.aspect, ndc.y * tanHalf, 1.0f);
    const Transform& t = transform();
    glm::quat rot = t.rotation();
    Ray r;
    // The local vector has z = 1, so scaling it by the near distance starts the ray on the near
    // plane.
    r.origin = t.position() + rot * (local * l.nearPlane);
    r.direction = glm::normalize(rot * local);
    return r;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    Lens l = SafeLens();
    const Transform& t = transform();
    glm::vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    float tanHalf = std::tan(l.fovRadians * 0.5f);
    // A point in the camera's own plane projects to infinity; nudge it to a finite far-off spot.
    float z = std::abs(local.z) < 1e-6f ? (local.z < 0.0f ? -1e-6f : 1e-6f) : local.z;
    glm::vec2 ndc(local.x / (z * tanHalf * l.aspect), local.y / (z * tanHalf));
    // Depth is the unadjusted local z, so a negative value marks a point behind the camera.
    return {(ndc.x + 1.0f) * 0.5f, (1.0f - ndc.y) * 0.5f, local.z};
}

// Inverse of WorldToViewportPoint: v.z is depth along the view axis, not distance from the camera.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    Lens l = SafeLens();
    float tanHalf = std::tan(l.fovRadians * 0.5f);
    glm::vec2 ndc(2.0f * v.x - 1.0f, 1.0f - 2.0f * v.y);
    glm::vec3 local(ndc.x * tanHalf * l.aspect * v.z, ndc.y * tanHalf * v.z, v.z);
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    glm::vec2 size = ScreenSize();
    return {v.x * size.x, v.y * size.y, v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& s) const {
    glm::vec2 size = ScreenSize();
    return ViewportToWorldPoint({s.x / size.x, s.y / size.y, s.z});
}

}  // namespace tu
