#pragma once
// The level's rope-physics solver as a scene component: the parent object of every rope and rod of a
// level. Each physics step, after the handle moves of that step, it pushes the rope ends as pinned
// targets, moves colliders that moved, and steps the solver, which raises the contact report.
// Disabling the component (SetEnabled(false)) freezes the ropes: no step, no report.
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Solver.h"

class RopeActor;
class SolverCollider;

class RopeSolver : public tu::Component {
    TU_COMPONENT(RopeSolver)
public:
    // After every component that moves rope ends in a physics step (default order 0).
    static constexpr int kExecutionOrder = 1000;

    RopeSolver() = default;
    RopeSolver(const RopeSolver& o) : Component(o), settings(o.settings) {}

    tu::physics::SolverSettings settings;

    // Created on first use, so actors entering before this component's own creation find it.
    tu::physics::Solver& solver();
    const tu::physics::Solver& solver() const;
    void ApplySettings(const tu::physics::SolverSettings& s);

    struct Hit {
        tu::GameObject* object = nullptr;
        glm::vec3 point{0.0f};
        float distance = 0.0f;
    };
    std::optional<Hit> RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                               uint32_t layerMask) const;

    // The rope actor component owning a solver actor (or a solver particle), or none.
    RopeActor* ActorComponent(tu::physics::ActorId actor) const;
    RopeActor* ParticleOwner(int32_t solverIndex) const;

    void Register(RopeActor& actor);
    void Unregister(RopeActor& actor);
    void Register(SolverCollider& collider);
    const std::vector<tu::Ref<SolverCollider>>& colliders() const { return mColliders; }
    void Unregister(SolverCollider& collider);

    int ExecutionOrder() const override { return kExecutionOrder; }

protected:
    void FixedUpdate() override;

private:
    std::unique_ptr<tu::physics::Solver> mSolver;
    std::vector<tu::Ref<RopeActor>> mActors;
    std::vector<tu::Ref<SolverCollider>> mColliders;
};
