/*
 * Ties a rope object to a particle actor in the solver above it: enabling creates the actor,
 * disabling destroys it. InSolver tests the stored solver and actor id and guards the length,
 * state and pin calls, so outside a level the queries fall back to zero or to the stored state.
 * Positions flow from the attached end objects to the pinned particles, not back.
 */
#include "puzzle/RopeActor.h"

#include "platform/graphics/Renderers.h"
#include "platform/log/Log.h"
#include "platform/physics/RopeSettings.h"
#include "puzzle/RopeSolver.h"

namespace {

// The search starts at the object itself and the nearest solver wins.
RopeSolver* FindSolverAbove(tu::GameObject& object) {
    for (tu::GameObject* o = &object; o; o = o->parent())
        if (auto* s = o->GetComponent<RopeSolver>()) return s;
    return nullptr;
}

}  // namespace

// Takes effect when OnEnable next builds the actor; one already running is not changed.
void RopeActor::SetSolverValues(const tu::physics::RopeSolverData& data) {
    initialState = data;
    startFromState = true;
}

tu::physics::RopeSolverData RopeActor::GetSolverValues() const {
    if (InSolver()) return mSolver->solver().GetRopeSolverData(mActor);
    return initialState;
}

// Holding an id is not enough: the solver must still recognise it, since the actor may have been
// destroyed there.
bool RopeActor::InSolver() const {
    return mSolver && mActor && mSolver->solver().IsValid(mActor);
}

float RopeActor::CurrentLength() const {
    return InSolver() ? mSolver->solver().CurrentLength(mActor) : 0.0f;
}

float RopeActor::RestLength() const {
    return InSolver() ? mSolver->solver().RestLength(mActor) : 0.0f;
}

void RopeActor::ChangeLength(float restLength) {
    // A negative length is taken as 0.
    if (InSolver()) mSolver->solver().ChangeLength(mActor, restLength < 0.0f ? 0.0f : restLength);
}

void RopeActor::PushAttachments() {
    if (!InSolver()) return;
    tu::physics::Solver& s = mSolver->solver();
    // The smaller count keeps the index valid on both sides. A missing end is skipped, and its pin
    // keeps the last target it was given.
    const int count = std::min(s.AttachmentCount(mActor), int(attachedHandles.size()));
    for (int i = 0; i < count; ++i)
        if (const auto& h = attachedHandles[size_t(i)])
            s.SetAttachmentTarget(mActor, i, h->transform().position());
}

void RopeActor::ShowAttachments() {
    if (!InSolver()) return;
    tu::physics::Solver& s = mSolver->solver();
    const int count = std::min(s.AttachmentCount(mActor), int(attachedHandles.size()));
    for (int i = 0; i < count; ++i)
        if (const auto& h = attachedHandles[size_t(i)])
            s.ShowAttachmentAt(mActor, i, h->transform().position());
}

void RopeActor::LateUpdate() {
    ShowAttachments();
}

void RopeActor::OnEnable() {
    RopeSolver* solver = FindSolverAbove(gameObject());
    if (!solver) return;  // a template, or a rope outside a level
    // A mismatch is logged but does not stop the rope: 3 points for 2 ends pins the first 2.
    if (attachmentControlPoints.size() != attachedHandles.size())
        tu::Log::Error("Rope actor ", gameObject().Path(), ": ", attachmentControlPoints.size(),
                       " pinned points for ", attachedHandles.size(), " ends");

    tu::physics::RopeSettings settings;
    settings.blueprint = blueprint;
    // The blueprint is authored in the rope's own space; the solver works in world space.
    const tu::GameObject* root = gameObject().parent() ? gameObject().parent() : &gameObject();
    // This changes the copy in settings. The blueprint itself stays in local space, so the next
    // enable can transform it again.
    for (glm::vec3& p : settings.blueprint.path) p = root->transform().TransformPoint(p);
    const size_t pins = std::min(attachmentControlPoints.size(), attachedHandles.size());
    for (size_t i = 0; i < pins; ++i) settings.attachments.push_back({attachmentControlPoints[i]});
    settings.startFromState = startFromState;
    if (startFromState) settings.initialState = initialState;

    // Solver and id are both stored before PushAttachments runs, which does nothing until InSolver
    // is true.
    mSolver = solver;
    mActor = solver->solver().CreateRope(settings);
    solver->Register(*this);
    // The rope's renderers draw this actor's particles.
    for (tu::RopeRenderer* r : gameObject().GetComponentsInChildren<tu::RopeRenderer>(true)) {
        r->solver = &solver->solver();
        r->actor = mActor;
    }
    // Ends may have moved since the blueprint was laid: pin them where they are now.
    PushAttachments();
}

void RopeActor::OnDisable() {
    // The id is needed to destroy the actor, so it is cleared only afterwards. If the solver has
    // already gone, the fields and renderers are still reset.
    if (RopeSolver* solver = mSolver.get()) {
        if (mActor && solver->solver().IsValid(mActor)) solver->solver().DestroyActor(mActor);
        solver->Unregister(*this);
    }
    mActor = {};
    mSolver = nullptr;
    // Leaves no renderer pointing at an actor that is gone.
    for (tu::RopeRenderer* r : gameObject().GetComponentsInChildren<tu::RopeRenderer>(true)) {
        r->solver = nullptr;
        r->actor = {};
    }
}
