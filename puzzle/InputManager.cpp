/*
 * Samples the pointer once per update, publishes it as a key state, and turns presses into queued
 * rods that other code takes out in order. Picking first compares the camera ray with the rods'
 * capsules and falls back to a solver ray cast. The key state and the queue are static, so they
 * are shared across the class, while the rod last let go over belongs to the instance. Presses
 * enter through TryToAdd, and releases through the two target methods, which add only to an empty
 * queue.
 */
#include "puzzle/InputManager.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>

#include "game/ExecutionOrder.h"
#include "platform/camera/Camera.h"
#include "platform/input/Pointer.h"
#include "platform/mediation/MediationNetwork.h"
#include "platform/ui/EventSystem.h"
#include "puzzle/Rod.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SolverCollider.h"
#include "puzzle/TapRipple.h"

namespace {

// The search starts at the object itself and climbs its parents, so a collider on a child still
// finds its rod. A null object gives null.
Rod* RodAbove(tu::GameObject* o) {
    for (; o; o = o->parent())
        if (Rod* rod = o->GetComponent<Rod>()) return rod;
    return nullptr;
}

// The least distance between the ray o + t·d (0 ≤ t ≤ length, d of unit length) and the segment a..b.
float RaySegmentDistance(glm::vec3 o, glm::vec3 d, float length, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 e = b - a, r = o - a;
    const float ee = glm::dot(e, e), de = glm::dot(d, e), dr = glm::dot(d, r), er = glm::dot(e, r);
    // This nears zero when the segment is parallel to the ray or has no length; s then starts at 0
    // and is corrected below. For a ray from the origin along z and a segment from (1,-1,5) to
    // (1,1,5), denom is 4, s is 0.5, t is 5 and the distance is 1.
    const float denom = ee - de * de;  // |d| = 1
    float s = denom > 1e-9f ? std::clamp((er - de * dr) / denom, 0.0f, 1.0f) : 0.0f;
    float t = std::clamp(glm::dot(a + e * s - o, d), 0.0f, length);
    // Re-project once onto the segment from the clamped ray point.
    if (ee > 1e-12f) s = std::clamp(glm::dot(o + d * t - a, e) / ee, 0.0f, 1.0f);
    return glm::length(o + d * t - (a + e * s));
}

float PointSegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 e = b - a;
    const float ee = glm::dot(e, e);
    // A capsule seen end-on shrinks to a point on screen, so s stays 0 and the distance to a is
    // used.
    const float s = ee > 1e-9f ? std::clamp(glm::dot(p - a, e) / ee, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + e * s));
}

}  // namespace

int InputManager::ExecutionOrder() const {
    return ::ExecutionOrder::InputManager;
}

void InputManager::OnCreate() {
    sMain = this;
}

void InputManager::OnDestroy() {
    // The comparison keeps a manager that is being destroyed from clearing the pointer after
    // another one has taken its place.
    if (sMain == this) sMain = nullptr;
}

void InputManager::Update() {
    // A full-screen ad covers the game: the finger is on the ad, not on the rods behind it.
    if (!InputEnabled || tu::mediation::MediationNetwork::Main().Showing().active) {
        // The state becomes None, not Up, so no release is recorded in mLetGoOver, and rods tapped
        // earlier are dropped.
        sMouse0KeyState = KeyState::None;
        ResetQueue();
        return;
    }
    const tu::Pointer& p = tu::Pointer::Main();
    // The order matters: a frame that reports both wentDown and isDown must count as Down, or the
    // press would never be queued.
    if (p.wentDown())
        sMouse0KeyState = KeyState::Down;
    else if (p.isDown())
        sMouse0KeyState = KeyState::Pressed;
    else if (p.wentUp())
        sMouse0KeyState = KeyState::Up;
    else
        sMouse0KeyState = KeyState::None;
    if (sMouse0KeyState == KeyState::Down) {
        // A new press forgets the last release, so QueueLetGoTarget cannot use a rod from an
        // earlier gesture.
        mLetGoOver = nullptr;
        TryToAdd(false);
    } else if (sMouse0KeyState == KeyState::Up) {
        mLetGoOver = RodUnderPointer();
    }
}

std::optional<InputManager::PointerHit> InputManager::CastPointer(uint32_t layerMask) const {
    const tu::Camera* camera = MainCamera ? MainCamera.get() : tu::Camera::Main();
    if (!camera || !Solver) return std::nullopt;
    const tu::Ray ray = camera->ScreenPointToRay(tu::Pointer::Main().position());
    auto hit = Solver->RayCast(ray.origin, ray.direction, kRayLength, layerMask);
    if (!hit) return std::nullopt;
    return PointerHit{hit->object, hit->point};
}

glm::vec3 InputManager::CameraPosition() const {
    const tu::Camera* camera = MainCamera ? MainCamera.get() : tu::Camera::Main();
    return camera ? camera->transform().position() : glm::vec3(0.0f);
}

Rod* InputManager::PickRod() const {
    const tu::Camera* camera = MainCamera ? MainCamera.get() : tu::Camera::Main();
    if (!camera || !Solver) return nullptr;
    const glm::vec2 pointer = tu::Pointer::Main().position();
    const tu::Ray ray = camera->ScreenPointToRay(pointer);
    Rod* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const tu::Ref<SolverCollider>& c : Solver->colliders()) {
        // Tap targets are the capsules that do not collide with ropes; other colliders are left to
        // the ray cast in RodUnderPointer.
        if (!c || c->collidesWithRopes || c->shape != tu::physics::ColliderShape::Capsule) continue;
        // The layer number becomes a mask bit, and & 31 keeps the shift within 32 bits. Layer 8
        // gives 256 and matches RodLayer; layer 11 gives 2048 and does not.
        if (!((1u << (c->gameObject().layer & 31)) & RodLayer)) continue;
        const tu::physics::ColliderSettings s = c->WorldSettings();
        // The ray passes through a capsule when it comes within the radius of the capsule's axis.
        if (RaySegmentDistance(ray.origin, ray.direction, kRayLength, s.a, s.b) > s.radius) continue;
        Rod* rod = RodAbove(&c->gameObject());
        if (!rod) continue;
        const glm::vec3 a = camera->WorldToScreenPoint(s.a), b = camera->WorldToScreenPoint(s.b);
        const float d = PointSegmentDistance(pointer, {a.x, a.y}, {b.x, b.y});
        // Where targets overlap, the axis closer on screen wins: 12 pixels beats 30, whichever is
        // nearer the camera. On a tie the collider listed first stays.
        if (d < bestDistance) best = rod, bestDistance = d;
    }
    return best;
}

Rod* InputManager::RodUnderPointer() const {
    // The rods' tap targets first; then whatever else on the rod layer the ray meets.
    if (Rod* rod = PickRod()) return rod;
    if (auto hit = CastPointer(RodLayer); hit && hit->object->layer != kInterfaceLayer)
        return RodAbove(hit->object);
    return nullptr;
}

void InputManager::TryToAdd(bool manuelCall) {
    Rod* rod = RodUnderPointer();
    if (!rod) {
        // A miss answers with a ripple where the finger landed, unless the finger was on the interface.
        const glm::vec2 p = tu::Pointer::Main().position();
        if (Ripple && !tu::EventSystem::IsOverUi(scene(), p)) Ripple->Play(p);
        return;
    }
    // A full queue drops the tap silently. The miss was handled earlier, so a ripple still plays
    // when the queue is full.
    if (sRodQueue.size() >= size_t(kMaxQueue)) return;
    // Two taps in a row on one rod count once until the first is consumed.
    if (!sRodQueue.empty() && sRodQueue.back() && sRodQueue.back()->RodName == rod->RodName) return;
    // The start flag is set only for a tap that really enters the queue, not for a miss or a
    // repeat.
    if (manuelCall) TapToStartInput = true;
    sRodQueue.emplace_back(rod);
}

void InputManager::QueueReleaseTarget(const Rod* from) {
    if (!sRodQueue.empty()) return;  // a target was tapped already
    Rod* rod = RodUnderPointer();
    if (!rod || rod == from) return;
    sRodQueue.emplace_back(rod);
}

void InputManager::QueueLetGoTarget(const Rod* from) {
    if (!sRodQueue.empty()) return;  // a target was tapped already
    Rod* rod = mLetGoOver.get();
    // The rod was recorded on an earlier frame and may since have been destroyed or deactivated,
    // so both are checked before it is queued.
    if (!rod || rod == from || !rod->gameObject().activeInHierarchy()) return;
    sRodQueue.emplace_back(rod);
}

Rod* InputManager::GetRodFromQueue() {
    if (sRodQueue.empty()) return nullptr;
    // The entry is removed even if its rod no longer exists, so a null result does not prove that
    // the queue is empty.
    Rod* rod = sRodQueue.front().get();
    sRodQueue.erase(sRodQueue.begin());
    return rod;
}
