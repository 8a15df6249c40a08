/*
 * Applies stored rope and rod records to scene objects and reads a rope's solver values back.
 * Ropes must be restored before rods: SetRodData finds a rope by its index and the handle by its
 * position, and SetRopeData sets both.
 */
#include "game/Extensions.h"

#include <glm/geometric.hpp>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/log/Log.h"
#include "puzzle/Rod.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeSolver.h"

namespace {
// In world units and inclusive: a handle 0.009 from the slot matches, one 0.02 away does not.
constexpr float kHandleMatchDistance = 0.01f;
}

void Extensions::SetRopeSolverValues(Rope& rope, const tu::physics::RopeSolverData& data) {
    RopeActor* actor = rope.Actor.get();
    if (!actor) {
        tu::Log::Error("Rope ", rope.gameObject().name,
                       " has no physics actor; its stored particles are ignored");
        return;
    }
    // A record without particles lets the rope lay itself out from its blueprint.
    if (data.ParticleCount() == 0) {
        actor->startFromState = false;
        actor->initialState = {};
        return;
    }
    // Reached only with at least one particle, so the actor is never handed an empty state here.
    actor->SetSolverValues(data);
}

tu::physics::RopeSolverData Extensions::GetRopeSolverValues(const Rope& rope) {
    if (RopeActor* actor = rope.Actor.get()) return actor->GetSolverValues();
    return {};
}

void Extensions::SetRopeData(Rope& rope, const RopeData& ropeData) {
    SetRopeSolverValues(rope, ropeData.RopeSolverData);
    rope.RopeIndex = ropeData.RopeIndex;
    // Positions and rotations are checked separately. Handles beyond the end of a stored list keep
    // their current value, and surplus entries are ignored.
    for (size_t i = 0; i < rope.Handles.size(); ++i) {
        tu::GameObject* handle = rope.Handles[i].get();
        if (!handle) continue;
        if (i < ropeData.RopeHandlePositions.size())
            handle->transform().SetPosition(ropeData.RopeHandlePositions[i]);
        if (i < ropeData.RopeHandleRotations.size())
            handle->transform().SetRotation(ropeData.RopeHandleRotations[i]);
    }
}

void Extensions::SetRodData(Rod& rod, const RodData& rodData) {
    rod.transform().SetPosition(rodData.RodPosition);
    rod.RodName = rodData.RodName;
    GameManager* gm = GameManager::Instance;
    const std::vector<tu::Ref<Rope>>* ropes = gm && gm->LevelManager ? &gm->LevelManager->Ropes : nullptr;
    for (size_t i = 0; i < rod.Paths.size() && i < rodData.Paths.size(); ++i) {
        const RodPathData& slot = rodData.Paths[i];
        // A skipped slot leaves the path's handle untouched; it is not cleared here.
        if (!slot.IsFull || !ropes) continue;
        Path& path = rod.Paths[i];
        // A slot without a Target is matched against the rod's own position, which was set above
        // from the record.
        glm::vec3 anchor = path.Target ? path.Target->transform().position() : rod.transform().position();
        tu::GameObject* found = nullptr;
        for (auto& rope : *ropes) {
            // Both ends of a rope share its index, so the index picks the rope and distance then
            // picks the end.
            if (!rope || rope->RopeIndex != slot.RopeIndex) continue;
            for (auto& h : rope->Handles)
                if (h && glm::distance(h->transform().position(), anchor) <= kHandleMatchDistance) {
                    found = h.get();
                    break;
                }
            break;  // the first rope with that index decides
        }
        if (found)
            path.Handle = ::Handle(found);
        else
            tu::Log::Error("Rod ", rodData.RodName, " slot ", i, ": no end of rope ", slot.RopeIndex,
                           " lies at the slot; the slot stays empty");
    }
}
