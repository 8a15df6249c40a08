#pragma once
// The physics side of a rope: a rope actor of the level's solver, made from a blueprint (or from a
// stored particle state) when it enters the solver's hierarchy, with its pinned particles following
// the rope's end objects. Lives on the rope's physics child object.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Ids.h"
#include "platform/physics/RopeBlueprint.h"
#include "platform/physics/RopeSolverData.h"

class RopeSolver;

class RopeActor : public tu::Component {
    TU_COMPONENT(RopeActor)
public:
    // Path control points are in the rope root's local space (the parent of this object).
    tu::physics::RopeBlueprint blueprint;
    // Pinned particles: blueprint control point i follows attachedHandles[i].
    std::vector<int> attachmentControlPoints;
    std::vector<tu::Ref<tu::GameObject>> attachedHandles;
    // When set, the actor starts from `initialState` (world positions) instead of the blueprint.
    bool startFromState = false;
    tu::physics::RopeSolverData initialState;

    // The eleven arrays first, then the flag, so a half-filled state is never used.
    void SetSolverValues(const tu::physics::RopeSolverData& data);
    // The live arrays when the actor is in a solver, else the stored initial state.
    tu::physics::RopeSolverData GetSolverValues() const;

    bool InSolver() const;
    tu::physics::ActorId actorId() const { return mActor; }
    RopeSolver* solver() const { return mSolver.get(); }
    // Polyline length through the particles; 0 outside a solver.
    float CurrentLength() const;
    float RestLength() const;
    // The rope-length cursor.
    void ChangeLength(float restLength);
    // Pushes every end's world position as its pinned particle's target for the next step.
    void PushAttachments();
    // Shows every pinned particle on its end as it stands in this frame (see LateUpdate).
    void ShowAttachments();

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Ends move in physics steps (flights) and in frames (the held end follows the finger), while the
    // renderer draws particles blended between the last two steps, a step behind the ends. Once the
    // frame's moves are done, the pinned particles are shown where their ends are, so a ring and its
    // rope's end never part on screen; the simulation is not changed by it.
    void LateUpdate() override;

private:
    tu::Ref<RopeSolver> mSolver;
    tu::physics::ActorId mActor;
};
