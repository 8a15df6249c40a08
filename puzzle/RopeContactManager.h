#pragma once
// Tangle detection: asks the solver for one contact report at a time and turns it into the list of
// rope indices found wound around another rope. Also tunes the solver and the rope templates.
#include <span>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Queries.h"
#include "puzzle/ActorContactInfo.h"

class RopeSolver;
namespace tu::physics {
class Solver;
}

class RopeContactManager : public tu::Component {
    TU_COMPONENT(RopeContactManager)
public:
    static constexpr float kTwoEndLimit = 2.45f;
    static constexpr float kMultiEndLimit = 4.85f;
    static constexpr double kPhysicsStep = 0.04;

    tu::Ref<RopeSolver> Solver;
    float mCloseDistance = 0.04f;
    int ChainedControlCount = 5;
    float MaxAngleCheck = 100.0f;
    float DirectDistance = 0.6f;
    float yReverseMultiplier = 2.0f;
    float yDistance = 0.01f;
    std::vector<std::pair<ActorContactInfo, std::vector<tu::physics::ParticleContact>>> mActorToActorContacts;

    bool IsDone() const { return mIsDone; }
    const std::vector<int>& CollidingActors() const { return mCollidingActors; }

    // One call, one processed report (of the solver's next step).
    void InitializeCollisionData();
    // The report handler; public so a recorded report can be replayed.
    void OnContacts(const tu::physics::Solver& solver,
                    std::span<const tu::physics::ParticleContact> contacts);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void CheckKnodes();
    void AddContact(int indexA, int indexB, tu::physics::ActorId a, tu::physics::ActorId b,
                    const tu::physics::ParticleContact& contact);

    bool mIsDone = false;
    std::vector<int> mCollidingActors;
    std::vector<uint32_t> mSubscriptions;  // listener ids not yet delivered
};
