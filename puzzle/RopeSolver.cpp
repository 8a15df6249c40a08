/*
 * Owns the physics solver and maps its ids back to scene components. Rope actors and colliders
 * register themselves here, and the lookups search those lists for a matching id. FixedUpdate
 * first brings the solver's inputs up to date from the same lists and then steps it, so the step
 * works with this step's positions.
 */
#include "puzzle/RopeSolver.h"

#include <algorithm>

#include "platform/time/Clock.h"
#include "puzzle/RopeActor.h"
#include "puzzle/SolverCollider.h"

tu::physics::Solver& RopeSolver::solver() {
    if (!mSolver) mSolver = std::make_unique<tu::physics::Solver>(settings);
    return *mSolver;
}

const tu::physics::Solver& RopeSolver::solver() const {
    // A query on a const object may also be the first use, so this overload can create the solver
    // too.
    return const_cast<RopeSolver*>(this)->solver();
}

void RopeSolver::ApplySettings(const tu::physics::SolverSettings& s) {
    // Stored before solver() is called, so a solver created by that call already starts with the
    // new settings.
    settings = s;
    solver().SetSettings(s);
}

std::optional<RopeSolver::Hit> RopeSolver::RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                   uint32_t layerMask) const {
    auto hit = solver().RayCast(origin, direction, maxDistance, layerMask);
    if (!hit) return std::nullopt;
    // The solver's hit carries only a collider id. If no registered component has that id, the
    // result is empty even though the ray struck something.
    for (const tu::Ref<SolverCollider>& c : mColliders)
        if (c && c->colliderId() == hit->collider) return Hit{&c->gameObject(), hit->point, hit->distance};
    return std::nullopt;
}

RopeActor* RopeSolver::ActorComponent(tu::physics::ActorId actor) const {
    // An empty id must not match a component that has no solver actor and so reports an empty id
    // as well.
    if (!actor) return nullptr;
    for (const tu::Ref<RopeActor>& a : mActors)
        if (a && a->actorId() == actor) return a.get();
    return nullptr;
}

RopeActor* RopeSolver::ParticleOwner(int32_t solverIndex) const {
    return ActorComponent(solver().ParticleActor(solverIndex));
}

void RopeSolver::Register(RopeActor& actor) {
    if (std::find(mActors.begin(), mActors.end(), &actor) == mActors.end()) mActors.emplace_back(&actor);
}

void RopeSolver::Unregister(RopeActor& actor) {
    // References whose actor is already gone are dropped in the same pass.
    std::erase_if(mActors, [&](const tu::Ref<RopeActor>& a) { return !a || a.get() == &actor; });
}

void RopeSolver::Register(SolverCollider& collider) {
    if (std::find(mColliders.begin(), mColliders.end(), &collider) == mColliders.end())
        mColliders.emplace_back(&collider);
}

void RopeSolver::Unregister(SolverCollider& collider) {
    std::erase_if(mColliders, [&](const tu::Ref<SolverCollider>& c) { return !c || c.get() == &collider; });
}

void RopeSolver::FixedUpdate() {
    // The loops walk the lists directly, so PushAttachments and Sync must not register or
    // unregister anything.
    for (const tu::Ref<RopeActor>& a : mActors)
        if (a) a->PushAttachments();
    for (const tu::Ref<SolverCollider>& c : mColliders)
        if (c) c->Sync();
    solver().Step(float(tu::Clock::Main().fixedDeltaTime()));
}
