/*
 * Builds tweens for a transform by telling the main manager how to read and write one of its
 * properties. Local position, scale and rotation are handed over as pointers to the fields; world
 * values and Euler angles go through getter and setter lambdas, because they are not plain fields
 * here. Each tween then passes through OnObject, which ties it to the transform's object.
 */
#include "platform/tween/TransformTweens.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace tu::Tweens {

namespace {
// The target matters for lifetime as well as lookup: the tween keeps a raw pointer to the
// transform and must not go on writing after the object is gone.
Tween OnObject(Tween t, Transform& transform) {
    return t.SetTarget(transform.gameObject());
}
}  // namespace

Tween Move(Transform& t, const glm::vec3& to, double duration) {
    // The lambdas are used long after this call returns, so they capture a plain pointer to the
    // transform by value.
    Transform* p = &t;
    return OnObject(TweenManager::Main().To([p] { return p->position(); },
                                            [p](const glm::vec3& v) { p->SetPosition(v); }, to, duration),
                    t);
}

Tween LocalMove(Transform& t, const glm::vec3& to, double duration) {
    return OnObject(TweenManager::Main().To(&t.localPosition, to, duration), t);
}

Tween Scale(Transform& t, const glm::vec3& to, double duration) {
    return OnObject(TweenManager::Main().To(&t.localScale, to, duration), t);
}

Tween Scale(Transform& t, float to, double duration) {
    return Scale(t, glm::vec3(to), duration);
}

Tween Rotate(Transform& t, const glm::quat& to, double duration) {
    Transform* p = &t;
    return OnObject(TweenManager::Main().To([p] { return p->rotation(); },
                                            [p](const glm::quat& q) { p->SetRotation(q); }, to, duration),
                    t);
}

Tween LocalRotate(Transform& t, const glm::quat& to, double duration) {
    return OnObject(TweenManager::Main().To(&t.localRotation, to, duration), t);
}

Tween LocalRotateEuler(Transform& t, const glm::vec3& degrees, double duration) {
    Transform* p = &t;
    // The three angles are tweened as a plain vector, not as a rotation, so going from 0 to 360
    // passes through every angle between. A quaternion would see the same facing at both ends and
    // stay still.
    return OnObject(
        TweenManager::Main().To([p] { return p->localEulerAngles(); },
                                [p](const glm::vec3& e) { p->SetLocalEulerAngles(e); }, degrees, duration),
        t);
}

Tween LookAt(Transform& t, const glm::vec3& point, double duration, const glm::vec3& up) {
    // The facing is worked out once, from where the object stands as the tween is made.
    Transform probe = t;
    // LookAt turns the copy, so the real transform keeps its rotation until the tween moves it.
    // Only the resulting world rotation is taken over, and a point that moves later is not
    // followed.
    probe.LookAt(point, up);
    return Rotate(t, probe.rotation(), duration);
}

Tween PunchScale(Transform& t, const glm::vec3& punch, double duration, int vibrato, float elasticity) {
    Transform* p = &t;
    return OnObject(TweenManager::Main().Punch([p] { return p->localScale; },
                                               [p](const glm::vec3& v) { p->localScale = v; }, punch,
                                               duration, vibrato, elasticity),
                    t);
}

Tween PunchPosition(Transform& t, const glm::vec3& punch, double duration, int vibrato, float elasticity) {
    Transform* p = &t;
    return OnObject(TweenManager::Main().Punch([p] { return p->localPosition; },
                                               [p](const glm::vec3& v) { p->localPosition = v; }, punch,
                                               duration, vibrato, elasticity),
                    t);
}

}  // namespace tu::Tweens
