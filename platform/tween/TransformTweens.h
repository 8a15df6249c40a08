#pragma once
// Tweens of a scene object's transform, on the main manager. Each one targets the transform's object, so
// it stops when that object is destroyed and Tweens::Kill(object) finds it; link it to the component
// that starts it (SetLink) so it also dies when that component's object is deactivated.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/tween/TweenManager.h"

namespace tu {

class Transform;

namespace Tweens {

// World position.
Tween Move(Transform& t, const glm::vec3& to, double duration);
Tween LocalMove(Transform& t, const glm::vec3& to, double duration);
Tween Scale(Transform& t, const glm::vec3& to, double duration);
Tween Scale(Transform& t, float to, double duration);
// The shortest way to a world or local rotation.
Tween Rotate(Transform& t, const glm::quat& to, double duration);
Tween LocalRotate(Transform& t, const glm::quat& to, double duration);
// Through Euler angles in degrees, so that a change of 360 is a full turn rather than none.
Tween LocalRotateEuler(Transform& t, const glm::vec3& degrees, double duration);
// Turns (the shortest way) until forward faces `point`, as seen from where the object is now.
Tween LookAt(Transform& t, const glm::vec3& point, double duration, const glm::vec3& up = {0, 1, 0});
// Shake the local scale or local position around its value and end exactly on it.
Tween PunchScale(Transform& t, const glm::vec3& punch, double duration, int vibrato = 10,
                 float elasticity = 1.0f);
Tween PunchPosition(Transform& t, const glm::vec3& punch, double duration, int vibrato = 10,
                    float elasticity = 1.0f);

}  // namespace Tweens
}  // namespace tu
