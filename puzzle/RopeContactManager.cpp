/*
 * Tunes the rope solver and the rope templates once at creation, then answers on request which
 * ropes are wound around each other. A request subscribes a one-shot listener; its report is
 * filtered, grouped by rope pair and searched for a strand that crosses another rope's height and
 * bends around it. Callers must wait for the done flag before reading the resulting indices,
 * because the report arrives later through the solver. The grouped contacts and the index list are
 * members that the next processed report overwrites.
 */
#include "puzzle/RopeContactManager.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/time/Clock.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeResizer.h"
#include "puzzle/RopeSolver.h"

namespace {

// The physics actor sits on a child object, so its rope component is looked up one level above.
// Gives null for a missing actor, a parentless one or a parent without a rope.
Rope* RopeOf(const RopeActor* actor) {
    if (!actor) return nullptr;
    tu::GameObject* parent = actor->gameObject().parent();
    return parent ? parent->GetComponent<Rope>() : nullptr;
}

void SetLimit(const std::vector<tu::Ref<Rope>>& templates, float limit) {
    for (const tu::Ref<Rope>& t : templates)
        if (t && t->mRopeResizer) t->mRopeResizer->MaxRopeLength = limit;
}

// A zero-length vector gives 0, so a particle lying exactly on the contact point can't count as a
// bend. The clamp matters because rounding can push the cosine slightly past 1, where acos returns
// NaN.
float AngleDegrees(glm::vec3 u, glm::vec3 v) {
    const float lu = glm::length(u), lv = glm::length(v);
    if (lu <= 0.0f || lv <= 0.0f) return 0.0f;
    const float c = std::clamp(glm::dot(u, v) / (lu * lv), -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

}  // namespace

void RopeContactManager::OnCreate() {
    if (Solver) {
        // Starts from the solver's current settings, so the fields not set below keep their
        // values.
        tu::physics::SolverSettings s = Solver->settings;
        s.substeps = 1;
        s.distanceSolve = tu::physics::DistanceSolve::Sequential;
        s.distanceIterations = 60;
        s.distanceRelaxation = 1.5f;
        s.collisionIterations = 30;
        s.collisionRelaxation = 2.0f;
        // A rope never passes through itself: the shipped tangles are settled with this on.
        s.selfCollision = true;
        // A rope the distance passes swing into a rod it had no contact with is pushed out half-way
        // through the step instead of cutting through it.
        s.lateColliderContacts = true;
        Solver->ApplySettings(s);
    }
    // The templates decide the limit of every rope copied from them.
    if (GameManager* gm = GameManager::Instance; gm && gm->LevelManager) {
        SetLimit(gm->LevelManager->RopeTemplates, kTwoEndLimit);
        SetLimit(gm->LevelManager->MultiHandledRopeTemplates, kMultiEndLimit);
    }
    tu::Clock::Main().SetFixedDeltaTime(kPhysicsStep);
}

// Pending listeners capture this component, so they must leave the solver before it goes.
void RopeContactManager::OnDestroy() {
    if (Solver)
        for (uint32_t id : mSubscriptions) Solver->solver().RemoveContactListener(id);
    mSubscriptions.clear();
}

void RopeContactManager::InitializeCollisionData() {
    // Stays false until a report is processed, and so for good if there is no solver; the index
    // list meanwhile still holds the previous result.
    mIsDone = false;
    if (!Solver) return;
    // Each subscription hears exactly one report and then removes itself.
    auto id = std::make_shared<uint32_t>(0);
    *id = Solver->solver().AddContactListener(
        [this, id](const tu::physics::Solver& solver,
                   std::span<const tu::physics::ParticleContact> contacts) {
            Solver->solver().RemoveContactListener(*id);
            std::erase(mSubscriptions, *id);
            OnContacts(solver, contacts);
        });
    mSubscriptions.push_back(*id);
}

void RopeContactManager::OnContacts(const tu::physics::Solver& solver,
                                    std::span<const tu::physics::ParticleContact> contacts) {
    mActorToActorContacts.clear();
    for (const tu::physics::ParticleContact& c : contacts) {
        const tu::physics::ActorId a = solver.ParticleActor(c.first);
        const tu::physics::ActorId b = solver.ParticleActor(c.second);
        // Self-collision is on, so contacts within one rope arrive too and are dropped here. The
        // negated comparison also rejects a NaN distance.
        if (!a || !b || a == b || !(c.distance < mCloseDistance)) continue;
        const Rope* ropeA = Solver ? RopeOf(Solver->ActorComponent(a)) : nullptr;
        const Rope* ropeB = Solver ? RopeOf(Solver->ActorComponent(b)) : nullptr;
        if (!ropeA || !ropeB) continue;
        // The solver numbers a pair's particles in whatever order it likes; a rope lying over another
        // must be found whichever of the two came first, so each contact is filed under both orders.
        AddContact(ropeA->RopeIndex, ropeB->RopeIndex, a, b, c);
        AddContact(ropeB->RopeIndex, ropeA->RopeIndex, b, a,
                   tu::physics::ParticleContact{c.second, c.first, c.distance});
    }
    CheckKnodes();
    // Set last, so a true flag means the index list is complete.
    mIsDone = true;
}

void RopeContactManager::AddContact(int indexA, int indexB, tu::physics::ActorId a, tu::physics::ActorId b,
                                    const tu::physics::ParticleContact& contact) {
    auto it = std::find_if(mActorToActorContacts.begin(), mActorToActorContacts.end(),
                           [&](const auto& e) { return e.first.SameRopes(indexA, indexB); });
    if (it == mActorToActorContacts.end()) {
        mActorToActorContacts.emplace_back(ActorContactInfo(indexA, indexB, a, b),
                                           std::vector<tu::physics::ParticleContact>{});
        // Fetched again because growing the vector may invalidate the old iterator.
        it = std::prev(mActorToActorContacts.end());
    }
    it->second.push_back(contact);
}

// For each pair, takes every contact point on the second rope and walks the first rope's particles
// near it. A rope in several tangled pairs is listed several times.
void RopeContactManager::CheckKnodes() {
    mCollidingActors.clear();
    if (!Solver) return;
    const tu::physics::Solver& solver = Solver->solver();
    const std::span<const glm::vec3> positions = solver.Positions();
    const auto at = [&](int32_t index) { return positions[size_t(index)]; };

    for (const auto& [info, contacts] : mActorToActorContacts) {
        if (contacts.empty() || !solver.IsValid(info.Actor1)) continue;
        const std::span<const int32_t> particles = solver.ActorParticles(info.Actor1);
        float maxAngle = 0.0f;
        bool tangled = false;
        std::vector<glm::vec3> dirs;
        for (const tu::physics::ParticleContact& c : contacts) {
            // A negative index turns huge in the cast, so this rejects it as well.
            if (size_t(c.second) >= positions.size()) continue;
            const glm::vec3 q = at(c.second);
            for (size_t j = 0; j < particles.size() && !tangled; ++j) {
                const glm::vec3 p = at(particles[j]);
                if (!(glm::distance(p, q) < DirectDistance)) continue;
                const float g = std::abs(p.y - q.y);
                bool wraps = false;
                dirs.clear();
                // Clips the run at the rope's end: with 20 particles and a run of 5, j = 17 gives
                // 17 to 19. A negative count becomes 0 rather than a huge unsigned number.
                const size_t runEnd =
                    std::min(particles.size(), j + size_t(std::max(ChainedControlCount, 0)));
                for (size_t k = j; k < runEnd; ++k) {
                    const glm::vec3 r = at(particles[k]);
                    // The run must cross to the other side of q by twice the starting gap. With
                    // p.y = 0.10 and q.y = 0.05, g is 0.05 and r.y must fall below -0.05.
                    if (g > 0.01f && std::abs(r.y - q.y) > yDistance) {
                        if (p.y > q.y)
                            wraps = r.y + g * yReverseMultiplier < q.y;
                        else
                            wraps = r.y > q.y + g * yReverseMultiplier;
                    }
                    if (glm::distance(r, q) <= DirectDistance) dirs.push_back(q - r);
                }
                // Particles on opposite sides of q point at it from opposite directions, near 180
                // degrees apart, while a strand staying on one side gives small angles. Only an
                // angle above the limit, 100 by default, counts.
                if (wraps)
                    for (size_t u = 0; u < dirs.size(); ++u)
                        for (size_t v = u + 1; v < dirs.size(); ++v)
                            maxAngle = std::max(maxAngle, AngleDegrees(dirs[u], dirs[v]));
                if (maxAngle > MaxAngleCheck) {
                    mCollidingActors.push_back(info.ThisRopeIndex);
                    mCollidingActors.push_back(info.OtherRopeIndex);
                    tangled = true;
                }
            }
            // One proof is enough; going on could add the same pair again.
            if (tangled) break;
        }
    }
}
