/*
 * Converts between local and world space by recursing through the owner's parents, treating a null
 * parent as world space. Points go through the full matrix chain, while rotations multiply
 * separately and ignore scale. World setters undo the parent's part and write only local fields,
 * so a later getter recomposes the requested value. Nothing is cached, so a world read costs the
 * depth of the hierarchy.
 */
#include "platform/core/Transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace tu {

Transform* Transform::parent() const {
    GameObject* p = mOwner->parent();
    return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                      glm::scale(glm::mat4(1.0f), localScale);
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
    Transform* p = parent();
    // Goes through the parent's inverse matrix, so no ancestor may have a zero scale; this
    // object's own rotation and scale play no part.
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    Transform* p = parent();
    // World is parent times local, so the parent's inverse goes on the left; normalizing stops
    // rounding drift from building up.
    localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

glm::vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScale : localScale;
}

glm::quat Transform::EulerToQuat(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 Transform::QuatToEuler(const glm::quat& qIn) {
    // Inverse of EulerToQuat (R = Ry * Rx * Rz); angles in [0, 360).
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]; R[1][2] (row 1, col 2) = -sin(x)
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, and asin would then return NaN.
    sx = glm::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near 90 degrees of pitch, yaw and roll turn about the same axis and only their combination
    // can be read: pitch 90, yaw 50, roll 20 comes back as 90, 30, 0.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        deg[i] = std::fmod(deg[i], 360.0f);
        // asin and atan2 give negative angles too: -60 becomes 300.
        if (deg[i] < 0) deg[i] += 360.0f;
    }
    return deg;
}

glm::vec3 Transform::localEulerAngles() const {
    return QuatToEuler(localRotation);
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    localRotation = EulerToQuat(d);
}
glm::vec3 Transform::eulerAngles() const {
    return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& d) {
    SetRotation(EulerToQuat(d));
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 f = target - position();
    if (glm::dot(f, f) < 1e-12f) return;
    f = glm::normalize(f);
    glm::vec3 upv = worldUp;
    // With the default up, a target straight overhead would make the cross product vanish, so Z is
    // used instead.
    if (std::abs(glm::dot(f, glm::normalize(upv))) > 0.9999f) upv = glm::vec3(0, 0, 1);
    glm::vec3 r = glm::normalize(glm::cross(upv, f));
    glm::vec3 u = glm::cross(f, r);
    // The columns are the images of X, Y and Z, so forward lands on f.
    SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Only the offset from the point turns: (1,0,0) turned 90 degrees about Y through the origin
    // becomes (0,0,-1).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

}  // namespace tu
