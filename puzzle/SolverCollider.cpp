/*
 * On enable the component finds the nearest RopeSolver at or above its object, creates a collider
 * there and registers for syncing and ray-cast lookup. Sync then compares the current world shape
 * with mSent, the last one sent, and updates the solver only on a difference. Disabling takes both
 * steps back.
 */
#include "puzzle/SolverCollider.h"

#include <cstring>

#include "platform/core/GameObject.h"
#include "puzzle/RopeSolver.h"

namespace {

RopeSolver* FindSolverAbove(tu::GameObject& object) {
    for (tu::GameObject* o = &object; o; o = o->parent())
        if (auto* s = o->GetComponent<RopeSolver>()) return s;
    return nullptr;
}

bool SameShape(const tu::physics::ColliderSettings& x, const tu::physics::ColliderSettings& y) {
    // Exact comparison, so even a tiny movement is sent. A setting that can change at run time
    // must be listed here, or Sync will miss it.
    return x.shape == y.shape && x.a == y.a && x.b == y.b && x.radius == y.radius && x.normal == y.normal &&
           x.offset == y.offset && x.friction == y.friction && x.layer == y.layer &&
           x.collidesWithRopes == y.collidesWithRopes;
}

}  // namespace

tu::physics::ColliderSettings SolverCollider::WorldSettings() const {
    tu::physics::ColliderSettings s;
    const tu::Transform& t = gameObject().transform();
    const int layer = gameObject().layer;
    if (shape == tu::physics::ColliderShape::Plane) {
        s = tu::physics::ColliderSettings::Ground(layer, 0);
        s.normal = glm::normalize(t.TransformDirection(glm::vec3(0, 1, 0)));
        // The plane's distance from the origin along its normal: facing straight up at height 0.5
        // gives 0.5.
        s.offset = glm::dot(s.normal, t.position());
    } else {
        // Both ends follow the object's transform, while the radius is passed on unscaled.
        s = tu::physics::ColliderSettings::Capsule(t.TransformPoint(a), t.TransformPoint(b), radius, layer,
                                                   0);
    }
    s.friction = friction;
    s.collidesWithRopes = collidesWithRopes;
    return s;
}

void SolverCollider::Sync() {
    if (!mSolver || !mCollider) return;
    const tu::physics::ColliderSettings now = WorldSettings();
    if (SameShape(now, mSent)) return;
    mSolver->solver().SetCollider(mCollider, now);
    mSent = now;
}

void SolverCollider::OnEnable() {
    RopeSolver* solver = FindSolverAbove(gameObject());
    // Without a solver above, both handles stay empty and Sync does nothing; the search is
    // repeated only at the next enable.
    if (!solver) return;
    mSolver = solver;
    mSent = WorldSettings();
    mCollider = solver->solver().CreateCollider(mSent);
    solver->Register(*this);
}

void SolverCollider::OnDisable() {
    // The solver may already be gone, in which case only the handles below are left to reset.
    if (RopeSolver* solver = mSolver.get()) {
        if (mCollider) solver->solver().DestroyCollider(mCollider);
        solver->Unregister(*this);
    }
    mCollider = {};
    mSolver = nullptr;
}
