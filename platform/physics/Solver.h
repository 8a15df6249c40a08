#pragma once
// The rope solver: every particle of a level in one structure of arrays, stepped as one system.
//
//   Solver solver(settings);
//   ColliderId rod = solver.CreateCollider(ColliderSettings::Capsule(base, top, 0.04f, 8, rodUserId));
//   ActorId rope = solver.CreateRope(ropeSettings);
//   every physics step:  solver.SetAttachmentTarget(rope, 0, handlePosition); ...; solver.Step(0.04f);
//   then read solver.Positions() over solver.ActorParticles(rope).
//
// Solver indices: an actor's particles are contiguous and in order along the rope. Destroying an
// actor compacts the arrays, so the solver indices of actors created after it shift down; actor ids
// stay valid. Hold ids, not indices, across a destroy.
//
// A solver touches no global state, so independent solvers may step on different threads at once.
// Once warmed up (the contact lists have reached their size), a step allocates nothing.
#include <array>
#include <functional>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "platform/physics/ColliderSettings.h"
#include "platform/physics/Ids.h"
#include "platform/physics/Queries.h"
#include "platform/physics/RopeSettings.h"
#include "platform/physics/RopeSolverData.h"
#include "platform/physics/SolverLanes.h"
#include "platform/physics/SolverSettings.h"

namespace tu::physics {

class Solver {
public:
    using ContactListener = std::function<void(const Solver&, std::span<const ParticleContact>)>;

    explicit Solver(const SolverSettings& settings = {});
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // Out-of-range values are logged and clamped.
    void SetSettings(const SolverSettings& settings);
    const SolverSettings& Settings() const { return mSettings; }
    // The lane width the vector passes run at (1, 4 or 8), from the settings and the processor.
    int LaneCount() const { return mLanePasses->width; }

    // While disabled, Step does nothing and no contact report is raised.
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

    // Advances by `dt` seconds in the configured substeps, then raises the contact report.
    void Step(float dt);

    // --- actors
    ActorId CreateRope(const RopeSettings& settings);
    void DestroyActor(ActorId actor);
    bool IsValid(ActorId actor) const;
    int ActorCount() const { return int(mActors.size()); }
    uint64_t UserData(ActorId actor) const;

    // Solver indices of the actor's particles, in order along the rope.
    std::span<const int32_t> ActorParticles(ActorId actor) const;
    // Owner of a solver index; a null id for an index out of range.
    ActorId ParticleActor(int32_t solverIndex) const;
    std::span<const ActorId> ParticleToActor() const { return mParticleActor; }

    int AttachmentCount(ActorId actor) const;
    // Solver index of the particle pinned by attachment `attachment`, or -1.
    int32_t AttachmentParticle(ActorId actor, int attachment) const;
    // Where the pinned particle must be at the end of the next step.
    void SetAttachmentTarget(ActorId actor, int attachment, glm::vec3 position);
    // Shows the pinned particle at `position` until the next step, in both its current and its previous
    // position, so a renderer blending the last two steps draws it on a handle that moved since the
    // step. `position` also becomes the target. The step itself is unchanged: it moves the particle on
    // from where the last step left it, so this changes no simulated result.
    void ShowAttachmentAt(ActorId actor, int attachment, glm::vec3 position);

    // Length of the polyline through the rope's particles.
    float CurrentLength(ActorId actor) const;
    float RestLength(ActorId actor) const;
    // The rope-length cursor: rescales every segment's rest length. Stable down to zero; lengths above
    // 1.5 times the blueprint's would open gaps a rope could slip through, so they are clamped.
    void ChangeLength(ActorId actor, float restLength);

    // The eleven arrays of the actor's particles.
    RopeSolverData GetRopeSolverData(ActorId actor) const;
    void GetRopeSolverData(ActorId actor, RopeSolverData& out) const;

    // --- particles (all actors)
    int ParticleCount() const { return int(mPositions.size()); }
    std::span<const glm::vec3> Positions() const { return mPositions; }
    // Positions at the start of the last step, for the renderer to interpolate from.
    std::span<const glm::vec3> PreviousPositions() const { return mStepStartPositions; }
    std::span<const glm::vec3> Velocities() const { return mVelocities; }
    std::span<const float> InvMasses() const { return mInvMasses; }
    std::span<const float> Radii() const { return mRadii; }
    std::span<const glm::vec4> Colors() const { return mColors; }

    // --- colliders
    ColliderId CreateCollider(const ColliderSettings& settings);
    // Moves or reshapes a collider; meant for between levels, not during play.
    void SetCollider(ColliderId collider, const ColliderSettings& settings);
    void DestroyCollider(ColliderId collider);
    bool IsValid(ColliderId collider) const;

    // Nearest collider on a layer of `layerMask` hit within `maxDistance` along the ray.
    std::optional<RayHit> RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  uint32_t layerMask) const;

    // --- contact report
    // Listeners are called at the end of every step with that step's particle-particle contacts,
    // also when there are none. A listener may remove itself (or others) while being called.
    ListenerId AddContactListener(ContactListener listener);
    void RemoveContactListener(ListenerId id);
    // The contacts of the last step.
    std::span<const ParticleContact> Contacts() const { return mReport; }

private:
    struct Attachment {
        int32_t particle = 0;  // local index along the rope
        glm::vec3 target{0.0f};
        glm::vec3 from{0.0f};  // where the last step left the particle; the next one starts there
    };
    struct Actor {
        ActorId id;
        int32_t firstParticle = 0;
        int32_t particleCount = 0;
        int32_t firstSegment = 0;  // segments: particleCount - 1, contiguous
        float baseLength = 0.0f;   // sum of the segments' base rest lengths
        float maxLength = 0.0f;
        float lengthScale = 1.0f;
        float bendStiffness = 0.0f;
        int32_t firstLane = 0;  // lane of particle 0 in the parity-split arrays, see PrepareLanes
        uint64_t userData = 0;
        std::vector<Attachment> attachments;
    };
    struct Slot {
        uint32_t generation = 0;
        int32_t dense = -1;
    };
    struct Collider {
        ColliderId id;
        ColliderSettings settings;
    };
    struct PairCandidate {
        int32_t a, b;
    };
    struct ColliderCandidate {
        int32_t particle, collider;
    };
    struct Listener {
        ListenerId id;
        ContactListener fn;
        bool alive;
    };

    const Actor* FindActor(ActorId actor) const;
    Actor* FindActor(ActorId actor);
    const Collider* FindCollider(ColliderId collider) const;
    void ResizeParticleArrays(size_t count);
    void RebuildChainOrder();
    void RebuildLanes();
    void RebuildChunks();
    void PrepareLanes();
    void Substep(float h, float fractionEnd);
    void FindContacts(glm::vec3 fall);
    void FindSelfContacts();
    void BuildContactRows();
    void AppendColliderRows(std::span<const ColliderCandidate> candidates);
    void AddLateColliderRows();
    void SolveDistances(float h);
    void SolveBending();
    void SolveCollisions();
    void BuildReport();
    void RaiseReport();

    SolverSettings mSettings;
    bool mEnabled = true;

    // Particle state, indexed by solver index.
    std::vector<glm::vec3> mPositions;
    std::vector<glm::vec3> mPrevPositions;       // start of the current substep
    std::vector<glm::vec3> mStepStartPositions;  // start of the last step
    std::vector<glm::vec3> mVelocities;
    std::vector<float> mInvMasses;
    std::vector<float> mRadii;
    std::vector<int32_t> mPhases;
    std::vector<glm::vec4> mRestPositions;
    std::vector<glm::quat> mOrientations;
    std::vector<glm::quat> mRestOrientations;
    std::vector<glm::vec3> mAngularVelocities;
    std::vector<float> mInvRotationalMasses;
    std::vector<glm::vec3> mPrincipalRadii;
    std::vector<glm::vec4> mColors;
    std::vector<ActorId> mParticleActor;
    std::vector<int32_t> mIdentity;  // mIdentity[i] == i; ActorParticles hands out slices of it

    // Distance constraints: segment s joins particles mSegmentA[s] and mSegmentA[s] + 1.
    std::vector<int32_t> mSegmentA;
    std::vector<float> mSegmentBaseRest;
    std::vector<float> mSegmentRest;  // base rest times the actor's length scale

    // Step scratch, sized with the particle count.
    std::vector<glm::vec3> mChainNormal;  // per segment
    std::vector<float> mChainLambda;      // per segment
    std::vector<float> mChainUpper;       // per segment, Thomas algorithm
    std::vector<float> mChainOff;         // per segment, off-diagonal of the chain matrix
    std::vector<float> mChainDiag;        // per segment, diagonal of the chain matrix
    std::vector<int32_t> mChainOrder;     // actors by segment count, for the lanes of the chain solve
    std::vector<float> mReach;            // per particle, radius plus predicted travel
    std::vector<float> mArc;              // per particle, rest distance from its rope's first particle
    std::vector<float> mCloseReach;       // per particle, radius plus predicted travel apart from falling
    // Broad phase: short runs of consecutive particles of one rope with the box of their reach.
    struct Chunk {
        int32_t first, count, group;
        float lo[3], hi[3];
        float selfLo[3], selfHi[3];  // the box of the chunk's reach against its own rope
        // Its particles side by side for the pair tests: position, reach, close reach, and rest arc
        // less the self-collision skip. Lanes past `count` sit far away and never pair.
        float x[8], y[8], z[8], reach[8], close[8], arcLo[8];
    };
    std::vector<Chunk> mChunks;
    std::vector<PairCandidate> mPairs;
    std::vector<ColliderCandidate> mColliderPairs;
    std::vector<ColliderCandidate> mLateColliderPairs;  // found half-way through the iterations
    std::vector<ParticleContact> mReport;

    // The iterations work on positions split by parity along each rope, coordinate by coordinate:
    // even particles of every rope side by side in the first half, odd ones in the second, so each
    // colour of the red-black distance pass is one straight vector loop. See PrepareLanes.
    int32_t mLanes = 0;                             // lanes in use (a rope of n particles takes ceil(n / 2))
    int32_t mLaneStride = 0;                        // start of the odd half; past mLanes rounded up to 8
    std::vector<int32_t> mSlot;                     // per particle, its slot
    std::vector<float> mLx, mLy, mLz;               // per slot, positions during the iterations
    std::vector<float> mEvenA, mEvenB, mEvenRest;   // per lane: segment even k -> odd k
    std::vector<float> mOddA, mOddB, mOddRest;      // per lane: segment odd k -> even k + 1
    std::vector<float> mSumX, mSumY, mSumZ, mSumN;  // per slot, Jacobi sums of the collision pass
    // Particle pairs as the iterations see them, one array per field so four pairs load at once:
    // slots in the lane arrays and what stays fixed over a substep (contact distance, mass shares,
    // separation at the substep start). Padded to a multiple of four with pairs that never touch.
    struct PairRows {
        std::vector<int32_t> a, b;
        std::vector<float> touch2, touch, shareA, shareB, d0x, d0y, d0z;
    } mPairRows;
    // A particle against a plane, by plane, each plane's run padded to a multiple of eight: slot, reach
    // (particle radius + offset), friction, normal p, the particle at the substep start (for friction).
    struct PlaneRows {
        std::vector<int32_t> slot;
        std::vector<float> reach, friction, px, py, pz, x0x, x0y, x0z;
        std::array<std::vector<float>*, 8> Floats() {
            return {&reach, &friction, &px, &py, &pz, &x0x, &x0y, &x0z};
        }
    } mPlaneRows;
    // Capsule rows by collider, each collider's run padded to a multiple of eight, one array per field:
    // slot, reach (both radii), friction, end a, axis q = b - a, s = 1 / |q|^2, start of the substep.
    struct CapsuleRows {
        std::vector<int32_t> slot;
        std::vector<float> reach, friction, ax, ay, az, qx, qy, qz, s, x0x, x0y, x0z;
        std::array<std::vector<float>*, 12> Floats() {
            return {&reach, &friction, &ax, &ay, &az, &qx, &qy, &qz, &s, &x0x, &x0y, &x0z};
        }
    } mCapsuleRows;
    bool mAnyBending = false;
    const LanePasses* mLanePasses = nullptr;  // the vector passes at the chosen lane width

    std::vector<Actor> mActors;  // creation order, which is also particle order
    std::vector<Slot> mActorSlots;
    std::vector<uint32_t> mFreeActorSlots;
    std::vector<Collider> mColliders;
    std::vector<Slot> mColliderSlots;
    std::vector<uint32_t> mFreeColliderSlots;
    int32_t mNextGroup = 1;

    std::vector<Listener> mListeners;
    std::vector<Listener> mAddedWhileDispatching;
    ListenerId mNextListener = 1;
    bool mDispatching = false;
};

}  // namespace tu::physics
