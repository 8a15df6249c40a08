#pragma once
// Position, rotation and scale of a scene object relative to its parent. World values are derived on
// demand by walking up the parents, so there is no cached state to go stale when a parent moves.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tu {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : mOwner(&owner) {}

    GameObject& gameObject() const { return *mOwner; }
    Transform* parent() const;

    glm::vec3 localPosition = glm::vec3(0.0f);
    glm::quat localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 localScale = glm::vec3(1.0f);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    // Product of the scales up the chain; exact only without rotated non-uniform parents.
    glm::vec3 lossyScale() const;

    // Euler angles in degrees, applied Z, then X, then Y (yaw outermost), the usual order for cameras
    // and characters on a Y-up world.
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const;  // +Z
    glm::vec3 right() const;    // +X
    glm::vec3 up() const;       // +Y

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;

    // Turns so that forward points at `target`.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    // Rotates about a world axis through a world point, moving and turning the object.
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void Translate(const glm::vec3& world) { SetPosition(position() + world); }

    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& q);

private:
    GameObject* mOwner;
};

}  // namespace tu
