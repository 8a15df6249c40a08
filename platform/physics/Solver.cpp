// Actor, collider and listener bookkeeping. The step itself lives in SolverStep.cpp (integration and
// distance constraints), Collisions.cpp (broad phase, contacts, report) and RayCast.cpp.
#include "platform/physics/Solver.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numeric>

#include "platform/log/Log.h"

namespace tu::physics {
namespace {

// The bits of a phase that hold the collision group. CreateRope replaces them and keeps the upper
// eight bits as loaded.
constexpr int32_t kGroupMask = 0x00FFFFFF;
// Sets how far ChangeLength may let a rope out. One created at length 2 from a blueprint of length
// 2 can reach 3.
constexpr float kMaxLengthFactor = 1.5f;

// Everything behind the erased range moves down by `count`, so each stored index or offset past it
// must drop by the same amount. DestroyActor does that for the later ropes.
template <typename T>
void EraseRange(std::vector<T>& v, int32_t first, int32_t count) {
    v.erase(v.begin() + first, v.begin() + first + count);
}

// The finite test comes first because NaN compares false with both bounds and would pass as in
// range. Infinities also take the fallback and not the nearest bound.
float ClampSetting(const char* name, float value, float lo, float hi, float fallback) {
    if (!std::isfinite(value)) {
        Log::Warning("physics: setting ", name, " is not finite, using ", fallback);
        return fallback;
    }
    if (value < lo || value > hi) {
        Log::Warning("physics: setting ", name, " = ", value, " is out of [", lo, ", ", hi, "], clamped");
        return std::clamp(value, lo, hi);
    }
    return value;
}

int ClampSetting(const char* name, int value, int lo, int hi) {
    if (value < lo || value > hi) {
        Log::Warning("physics: setting ", name, " = ", value, " is out of [", lo, ", ", hi, "], clamped");
        return std::clamp(value, lo, hi);
    }
    return value;
}

}  // namespace

Solver::Solver(const SolverSettings& settings) {
    SetSettings(settings);
}

// Checks a copy and stores it only once every test has run, so the step never reads a half-checked
// set. The default-constructed `d` supplies the fallbacks. A relaxation of 2.5 is stored as 1.95,
// a NaN one as the default.
void Solver::SetSettings(const SolverSettings& in) {
    const SolverSettings d;
    SolverSettings s = in;
    s.substeps = ClampSetting("substeps", in.substeps, 1, 64);
    s.distanceIterations = ClampSetting("distanceIterations", in.distanceIterations, 0, 1000);
    s.collisionIterations = ClampSetting("collisionIterations", in.collisionIterations, 0, 1000);
    // Gauss-Seidel over-relaxation diverges at 2 and above.
    s.distanceRelaxation =
        ClampSetting("distanceRelaxation", in.distanceRelaxation, 0.1f, 1.95f, d.distanceRelaxation);
    s.collisionRelaxation =
        ClampSetting("collisionRelaxation", in.collisionRelaxation, 0.1f, 16.0f, d.collisionRelaxation);
    s.damping = ClampSetting("damping", in.damping, 0.0f, 1000.0f, d.damping);
    s.collisionMargin = ClampSetting("collisionMargin", in.collisionMargin, 0.0f, 10.0f, d.collisionMargin);
    s.particleFriction =
        ClampSetting("particleFriction", in.particleFriction, 0.0f, 10.0f, d.particleFriction);
    // Below one contact distance a straight rope would collide with its own neighbours.
    s.selfCollisionSkip =
        ClampSetting("selfCollisionSkip", in.selfCollisionSkip, 1.0f, 100.0f, d.selfCollisionSkip);
    s.stretchCompliance =
        ClampSetting("stretchCompliance", in.stretchCompliance, 0.0f, 1.0f, d.stretchCompliance);
    // One bad component discards the whole vector, since the other two alone would give a
    // direction nobody asked for.
    if (!std::isfinite(s.gravity.x) || !std::isfinite(s.gravity.y) || !std::isfinite(s.gravity.z)) {
        Log::Warning("physics: gravity is not finite, using the default");
        s.gravity = d.gravity;
    }
    if (s.distanceSolve != DistanceSolve::Chain && s.distanceSolve != DistanceSolve::Sequential) {
        Log::Warning("physics: unknown distance solve, using Chain");
        s.distanceSolve = DistanceSolve::Chain;
    }
    mSettings = s;
    // Zero means no particular width was asked for. Both that and a width LanePassesFor has no
    // passes for leave mLanePasses null for the loop below to fill.
    const int asked = int(s.laneWidth);
    mLanePasses = asked ? LanePassesFor(asked) : nullptr;
    if (asked && !mLanePasses)
        Log::Warning("physics: ", asked, " lanes are not available on this processor, using the widest");
    // Tries the widths from widest to narrowest. The null test inside keeps a requested width that
    // was found, and stops the search at the first that works.
    for (int w : {8, 4, 1})
        if (!mLanePasses) mLanePasses = LanePassesFor(w);
}

// --- actors

const Solver::Actor* Solver::FindActor(ActorId actor) const {
    // An index past the slots, as in an id from another solver, must be caught before the slot is
    // read.
    if (actor.index >= mActorSlots.size()) return nullptr;
    const Slot& slot = mActorSlots[actor.index];
    // Both tests are needed. DestroyActor leaves the generation alone and sets dense to -1, so the
    // old id fails on dense while the slot is free, and on the generation once CreateRope has
    // reused it.
    if (slot.generation != actor.generation || slot.dense < 0) return nullptr;
    // The pointer goes into mActors, so it holds only until a rope is created or destroyed.
    return &mActors[slot.dense];
}

// Casting the const away is legal here because this overload only runs on a solver that is not
// const.
Solver::Actor* Solver::FindActor(ActorId actor) {
    return const_cast<Actor*>(static_cast<const Solver*>(this)->FindActor(actor));
}

bool Solver::IsValid(ActorId actor) const {
    return FindActor(actor) != nullptr;
}

// Brings all per-particle arrays to `n` entries and the chain arrays to one entry per segment. The
// latter are sized from mSegmentA, so callers must add or erase segments first. New entries are
// value-initialised or default, and CreateRope then fills in the particle state.
void Solver::ResizeParticleArrays(size_t n) {
    mPositions.resize(n);
    mPrevPositions.resize(n);
    mStepStartPositions.resize(n);
    mVelocities.resize(n);
    mInvMasses.resize(n);
    mRadii.resize(n);
    mPhases.resize(n);
    mRestPositions.resize(n);
    mOrientations.resize(n);
    mRestOrientations.resize(n);
    mAngularVelocities.resize(n);
    mInvRotationalMasses.resize(n);
    mPrincipalRadii.resize(n);
    mColors.resize(n);
    mParticleActor.resize(n);
    mReach.resize(n);
    mArc.resize(n);
    mCloseReach.resize(n);
    // Room for every contact a dense tangle makes, so steps do not grow the lists.
    mPairs.reserve(8 * n);
    for (auto* v : {&mPairRows.a, &mPairRows.b}) v->reserve(8 * n + 4);
    for (auto* v : {&mPairRows.touch2, &mPairRows.touch, &mPairRows.shareA, &mPairRows.shareB, &mPairRows.d0x,
                    &mPairRows.d0y, &mPairRows.d0z})
        v->reserve(8 * n + 4);
    mPlaneRows.slot.reserve(3 * n + 8);
    for (auto* v : mPlaneRows.Floats()) v->reserve(3 * n + 8);
    mCapsuleRows.slot.reserve(3 * n + 8 * 16);
    for (auto* v : mCapsuleRows.Floats()) v->reserve(3 * n + 8 * 16);
    mReport.reserve(8 * n);
    mColliderPairs.reserve(3 * n);
    mLateColliderPairs.reserve(3 * n);
    // mIdentity[i] is always i, which lets ActorParticles return a span without building a list.
    // Only the new tail is written: growing from 3 to 5 writes 3 and 4, and shrinking leaves the
    // rest right.
    const size_t oldIdentity = mIdentity.size();
    mIdentity.resize(n);
    if (n > oldIdentity) std::iota(mIdentity.begin() + oldIdentity, mIdentity.end(), int32_t(oldIdentity));
    const size_t segments = mSegmentA.size();
    mChainNormal.resize(segments);
    mChainLambda.resize(segments);
    mChainUpper.resize(segments);
    mChainOff.resize(segments);
    mChainDiag.resize(segments);
}

// Chooses the source arrays, claims a slot, then appends the rope's segments and particles to the
// end of the shared arrays. Existing ropes therefore keep their offsets, and each rope stays one
// contiguous run. The actor itself is added last, and the derived layouts are rebuilt from the
// full list.
ActorId Solver::CreateRope(const RopeSettings& settings) {
    RopeSolverData built;
    const RopeSolverData* data = &settings.initialState;
    if (settings.startFromState && !settings.initialState.IsConsistent()) {
        Log::Error(
            "physics: rope state arrays are empty or of different lengths, building from the blueprint");
    }
    // Covers both a rope that never asked for a saved state and one whose state was rejected
    // above. After this, `data` points at arrays that can be indexed together.
    if (!settings.startFromState || !settings.initialState.IsConsistent()) {
        built = BuildParticles(settings.blueprint);
        data = &built;
    }
    const int32_t n = int32_t(data->ParticleCount());
    // Stands in for invalid radii further down. A NaN thickness fails the comparison and gives
    // 0.03 as well.
    const float thickness = settings.blueprint.thickness > 0.0f ? settings.blueprint.thickness : 0.03f;

    // Slot and id.
    uint32_t slotIndex;
    if (!mFreeActorSlots.empty()) {
        slotIndex = mFreeActorSlots.back();
        mFreeActorSlots.pop_back();
    } else {
        slotIndex = uint32_t(mActorSlots.size());
        mActorSlots.push_back({});
    }
    Slot& slot = mActorSlots[slotIndex];
    // A new generation on each use makes ids of the slot's former ropes stale. Zero is skipped on
    // wrap-around, so no live id carries it.
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    // This is the index the actor will get from the push_back at the end, so nothing in between
    // may add to or remove from mActors.
    slot.dense = int32_t(mActors.size());

    Actor actor;
    actor.id = {slotIndex, slot.generation};
    actor.firstParticle = int32_t(mPositions.size());
    actor.particleCount = n;
    actor.firstSegment = int32_t(mSegmentA.size());
    actor.userData = settings.userData;
    actor.bendStiffness = BendStiffness(settings.blueprint);
    // Each rope gets its own group, so its particles can be told from those of other ropes. The
    // counter goes back to 1 after 0xFFFFFF, because a larger value would spill into the upper
    // bits of the phase.
    const int32_t group = mNextGroup;
    mNextGroup = mNextGroup >= kGroupMask ? 1 : mNextGroup + 1;

    // Segments; rest lengths come from the rest arc lengths so a loaded rope keeps its own length.
    for (int32_t i = 0; i + 1 < n; ++i) {
        // Arc positions 0, 0.1 and 0.25 give rests of 0.1 and 0.15. The absolute value keeps a
        // rest length from going negative if the stored arc runs backwards.
        float rest = std::fabs(data->RestPositions[i + 1].x - data->RestPositions[i].x);
        if (!std::isfinite(rest)) rest = 0.0f;
        // Only the first end is stored, as the other is the next particle along the rope.
        mSegmentA.push_back(actor.firstParticle + i);
        // The base value stays as created and the other is the working one. ChangeLength always
        // scales from the base, so repeated changes do not pile up rounding, and a rope drawn in
        // to zero can be let out again.
        mSegmentBaseRest.push_back(rest);
        mSegmentRest.push_back(rest);
        actor.baseLength += rest;
    }
    const float blueprintLength = settings.blueprint.restLength > 0.0f ? settings.blueprint.restLength
                                                                       : PathLength(settings.blueprint.path);
    // Taking the longer of the two lets a rope that was saved short come back out. With a
    // blueprint length of 2 and a saved length of 0.5 the limit is 3, not 0.75.
    actor.maxLength = kMaxLengthFactor * std::max(blueprintLength, actor.baseLength);

    const size_t first = size_t(actor.firstParticle);
    // Must follow the segment loop, since the chain arrays take their size from the segments just
    // added.
    ResizeParticleArrays(first + size_t(n));
    bool repaired = false;
    for (int32_t i = 0; i < n; ++i) {
        const size_t p = first + size_t(i);
        glm::vec3 x = data->Positions[i];
        glm::vec3 v = data->Velocities[i];
        float w = data->InvMasses[i];
        float r = data->PrincipalRadii[i].x;
        if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z)) {
            // The previous particle has already been checked, so its stored position is finite
            // even after several bad ones in a row. The first particle has no predecessor and goes
            // to the origin.
            x = i > 0 ? mPositions[p - 1] : glm::vec3(0.0f);
            repaired = true;
        }
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            v = glm::vec3(0.0f), repaired = true;
        // Zero is valid here and pins the particle. The replacement is the inverse of 0.1, the
        // default particle mass of a blueprint.
        if (!std::isfinite(w) || w < 0.0f) w = 1.0f / 0.1f, repaired = true;
        if (!std::isfinite(r) || r <= 0.0f) r = thickness, repaired = true;
        mPositions[p] = x;
        // The earlier positions start equal to the current one, so the particle has no
        // displacement before its first step.
        mPrevPositions[p] = x;
        mStepStartPositions[p] = x;
        mVelocities[p] = v;
        mInvMasses[p] = w;
        mRadii[p] = r;
        // Keeps the loaded flags and swaps the group: 0x05000012 in group 7 becomes 0x05000007.
        // The group in a saved state belonged to the solver that saved it and may clash with a
        // rope here.
        mPhases[p] = (data->Phases[i] & ~kGroupMask) | group;
        mRestPositions[p] = data->RestPositions[i];
        mOrientations[p] = data->Orientations[i];
        mRestOrientations[p] = data->RestOrientations[i];
        mAngularVelocities[p] = data->AngularVelocities[i];
        mInvRotationalMasses[p] = data->InvRotationalMasses[i];
        mPrincipalRadii[p] = data->PrincipalRadii[i];
        mColors[p] = data->Colors[i];
        mParticleActor[p] = actor.id;
    }
    if (repaired) Log::Warning("physics: rope state had invalid particle values, replaced with defaults");

    // Runs after the copy loop, which would otherwise overwrite the zero mass and velocity with
    // the loaded ones.
    for (const AttachmentSettings& a : settings.attachments) {
        const int32_t local = ParticleAtControlPoint(settings.blueprint, a.controlPoint, n);
        const size_t p = first + size_t(local);
        mInvMasses[p] = 0.0f;  // pinned: only the handle moves it
        mVelocities[p] = glm::vec3(0.0f);
        // The particle is stored relative to its rope, so it stays right when ropes before it are
        // destroyed. Start and target are both the current position, so the handle rests until a
        // target is set.
        actor.attachments.push_back({local, mPositions[p], mPositions[p]});
    }

    mActors.push_back(std::move(actor));
    // These read mActors, so they have to come after the push.
    RebuildChainOrder();
    RebuildLanes();
    RebuildChunks();
    return mActors.back().id;
}

// Cuts the rope out of every shared array and closes the gap, so later ropes take lower solver
// indices. Ids keep working because they go through the slots, but a solver index held by a caller
// may now name another particle.
void Solver::DestroyActor(ActorId id) {
    const Actor* found = FindActor(id);
    if (!found) {
        Log::Warning("physics: DestroyActor on an unknown actor");
        return;
    }
    // Copied out now because erasing from mActors below puts the next rope where `found` points.
    const int32_t dense = mActorSlots[id.index].dense;
    const int32_t first = found->firstParticle;
    const int32_t count = found->particleCount;
    const int32_t firstSegment = found->firstSegment;
    const int32_t segments = count - 1;

    EraseRange(mPositions, first, count);
    EraseRange(mPrevPositions, first, count);
    EraseRange(mStepStartPositions, first, count);
    EraseRange(mVelocities, first, count);
    EraseRange(mInvMasses, first, count);
    EraseRange(mRadii, first, count);
    EraseRange(mPhases, first, count);
    EraseRange(mRestPositions, first, count);
    EraseRange(mOrientations, first, count);
    EraseRange(mRestOrientations, first, count);
    EraseRange(mAngularVelocities, first, count);
    EraseRange(mInvRotationalMasses, first, count);
    EraseRange(mPrincipalRadii, first, count);
    EraseRange(mColors, first, count);
    EraseRange(mParticleActor, first, count);
    EraseRange(mSegmentA, firstSegment, segments);
    EraseRange(mSegmentBaseRest, firstSegment, segments);
    EraseRange(mSegmentRest, firstSegment, segments);
    // After the erase, the entries from here on belong to later ropes. Removing a rope of 4
    // particles turns the following rope's starts 4 and 5 into 0 and 1.
    for (size_t s = size_t(firstSegment); s < mSegmentA.size(); ++s) mSegmentA[s] -= count;

    mActors.erase(mActors.begin() + dense);
    // Later actors moved down one place, so their offsets and the slots that point at them are
    // corrected together.
    for (size_t i = size_t(dense); i < mActors.size(); ++i) {
        mActors[i].firstParticle -= count;
        mActors[i].firstSegment -= segments;
        mActorSlots[mActors[i].id.index].dense = int32_t(i);
    }
    // The generation is left as it is until the slot is reused. Until then, dense = -1 is what
    // marks the old id as dead.
    mActorSlots[id.index].dense = -1;
    mFreeActorSlots.push_back(id.index);
    // The particle state already has this length. The call trims the scratch and chain arrays to
    // match.
    ResizeParticleArrays(mPositions.size());
    RebuildChainOrder();
    RebuildLanes();
    RebuildChunks();
    // Candidates and the last report name solver indices that no longer mean the same particles.
    mPairs.clear();
    mColliderPairs.clear();
    mReport.clear();
}

// Lane layout: rope r of n particles owns lanes firstLane .. firstLane + ceil(n / 2) - 1. Particle
// 2k of it sits in slot firstLane + k, particle 2k + 1 in slot mLaneStride + firstLane + k. Every slot
// no particle owns is padding: it holds zeros and no constraint moves it.
void Solver::RebuildLanes() {
    int32_t lanes = 0;
    mAnyBending = false;
    for (Actor& a : mActors) {
        a.firstLane = lanes;
        // Rounds up so that an odd last particle gets a lane: 5 particles take 3 lanes, and the
        // last one has no partner.
        lanes += (a.particleCount + 1) / 2;
        mAnyBending = mAnyBending || a.bendStiffness > 0.0f;
    }
    mLanes = lanes;
    // Whole vectors of eight per colour, and a spare vector so the odd pass's k + 1 stays in the half.
    mLaneStride = ((lanes + 7) & ~7) + 8;
    // Ropes of 5 and 4 particles take 3 + 2 = 5 lanes, so the stride is 8 + 8 = 16 and there are
    // 32 slots. Particle 3 of the second rope, whose firstLane is 3, sits in slot 16 + 3 + 1 = 20.
    const size_t slots = 2 * size_t(mLaneStride);
    mSlot.resize(mPositions.size());
    for (const Actor& a : mActors) {
        for (int32_t i = 0; i < a.particleCount; ++i)
            mSlot[size_t(a.firstParticle + i)] = (i & 1 ? mLaneStride : 0) + a.firstLane + i / 2;
    }
    // assign clears the old entries as well as any new ones. A slot that held a particle before
    // may be padding now and has to read zero.
    for (auto* v : {&mLx, &mLy, &mLz, &mSumX, &mSumY, &mSumZ, &mSumN}) v->assign(slots, 0.0f);
    for (auto* v : {&mEvenA, &mEvenB, &mEvenRest, &mOddA, &mOddB, &mOddRest})
        v->assign(size_t(mLaneStride), 0.0f);
}

// Lists indices into mActors from the shortest rope to the longest. The sort is stable, so ropes
// of equal length keep their order and the result is repeatable: counts 10, 4, 10 give 1, 0, 2.
void Solver::RebuildChainOrder() {
    mChainOrder.resize(mActors.size());
    std::iota(mChainOrder.begin(), mChainOrder.end(), 0);
    std::stable_sort(mChainOrder.begin(), mChainOrder.end(), [&](int32_t a, int32_t b) {
        return mActors[size_t(a)].particleCount < mActors[size_t(b)].particleCount;
    });
}

// An unknown actor gives 0, which a live rope with no user data gives too. Use IsValid to tell
// them apart.
uint64_t Solver::UserData(ActorId actor) const {
    const Actor* a = FindActor(actor);
    return a ? a->userData : 0;
}

// A view into mIdentity: a rope of 3 particles starting at 4 yields 4, 5, 6. Creating or
// destroying a rope can move the storage or change the indices, so fetch it again after that.
std::span<const int32_t> Solver::ActorParticles(ActorId actor) const {
    const Actor* a = FindActor(actor);
    if (!a) return {};
    return std::span<const int32_t>(mIdentity).subspan(size_t(a->firstParticle), size_t(a->particleCount));
}

ActorId Solver::ParticleActor(int32_t solverIndex) const {
    if (solverIndex < 0 || size_t(solverIndex) >= mParticleActor.size()) return {};
    return mParticleActor[size_t(solverIndex)];
}

int Solver::AttachmentCount(ActorId actor) const {
    const Actor* a = FindActor(actor);
    return a ? int(a->attachments.size()) : 0;
}

// Returns a solver index, or -1 for an unknown actor or attachment. It shifts when an earlier rope
// is destroyed, so it should not be kept across that.
int32_t Solver::AttachmentParticle(ActorId actor, int attachment) const {
    const Actor* a = FindActor(actor);
    if (!a || attachment < 0 || attachment >= int(a->attachments.size())) return -1;
    return a->firstParticle + a->attachments[size_t(attachment)].particle;
}

// Records where the handle should go and leaves the particle where it is. The attachment number is
// its position in RopeSettings::attachments. A non-finite target is refused, so the last good one
// stays in force.
void Solver::SetAttachmentTarget(ActorId actor, int attachment, glm::vec3 position) {
    Actor* a = FindActor(actor);
    if (!a || attachment < 0 || attachment >= int(a->attachments.size())) {
        Log::Warning("physics: SetAttachmentTarget on an unknown actor or attachment ", attachment);
        return;
    }
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        Log::Warning("physics: attachment target is not finite, ignored");
        return;
    }
    a->attachments[size_t(attachment)].target = position;
}

// Unlike SetAttachmentTarget, this also moves the particle at once. It leaves the attachment's
// `from` alone, which CurrentLength relies on to measure the rope as last simulated.
void Solver::ShowAttachmentAt(ActorId actor, int attachment, glm::vec3 position) {
    Actor* a = FindActor(actor);
    if (!a || attachment < 0 || attachment >= int(a->attachments.size())) {
        Log::Warning("physics: ShowAttachmentAt on an unknown actor or attachment ", attachment);
        return;
    }
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        Log::Warning("physics: attachment position is not finite, ignored");
        return;
    }
    Attachment& at = a->attachments[size_t(attachment)];
    at.target = position;
    const size_t p = size_t(a->firstParticle + at.particle);
    mPositions[p] = position;
    // Kept equal to the shown position, so the two do not differ by the jump just made.
    mStepStartPositions[p] = position;
}

float Solver::CurrentLength(ActorId actor) const {
    const Actor* a = FindActor(actor);
    if (!a) return 0.0f;
    // The simulated length: a pinned particle shown at its handle between steps counts where the
    // last step left it.
    auto at = [&](int32_t i) {
        // Attachments hold rope-relative indices, hence the offset. If two pin the same particle,
        // the first in the list counts.
        for (const Attachment& t : a->attachments)
            if (a->firstParticle + t.particle == i) return t.from;
        return mPositions[size_t(i)];
    };
    float length = 0.0f;
    for (int32_t i = a->firstParticle; i + 1 < a->firstParticle + a->particleCount; ++i)
        length += glm::distance(at(i), at(i + 1));
    return length;
}

// The length the rope is set to, not its measured one: a base of 2 at scale 0.75 gives 1.5. A
// stretched rope has a larger CurrentLength.
float Solver::RestLength(ActorId actor) const {
    const Actor* a = FindActor(actor);
    return a ? a->baseLength * a->lengthScale : 0.0f;
}

// Scales all segments by one factor, so their proportions stay as created. No particle is moved
// here; only the rest lengths change.
void Solver::ChangeLength(ActorId actor, float restLength) {
    Actor* a = FindActor(actor);
    if (!a) {
        Log::Warning("physics: ChangeLength on an unknown actor");
        return;
    }
    if (!std::isfinite(restLength)) {
        Log::Warning("physics: rope length is not finite, ignored");
        return;
    }
    restLength = std::clamp(restLength, 0.0f, a->maxLength);
    const size_t first = size_t(a->firstSegment);
    const size_t segments = size_t(a->particleCount - 1);
    // Guards the division below. With 4 segments and a wanted length of 2, each base becomes 0.25,
    // the scale 2 and each rest 0.5.
    if (a->baseLength <= 1e-9f) {
        // A rope loaded at zero length has no shape to scale: restart it with even segments.
        for (size_t s = 0; s < segments; ++s) mSegmentBaseRest[first + s] = 1.0f / float(segments);
        a->baseLength = 1.0f;
    }
    // Going from a base of 2 to 1.5 gives a scale of 0.75, so a segment with a base of 0.1 rests
    // at 0.075.
    a->lengthScale = restLength / a->baseLength;
    for (size_t s = 0; s < segments; ++s)
        mSegmentRest[first + s] = mSegmentBaseRest[first + s] * a->lengthScale;
}

// Fills `out` in a form CreateRope accepts as initialState. assign replaces the old contents and
// can reuse their storage, so a caller that saves often can pass the same object again.
void Solver::GetRopeSolverData(ActorId actor, RopeSolverData& out) const {
    const Actor* a = FindActor(actor);
    if (!a) {
        Log::Warning("physics: GetRopeSolverData on an unknown actor");
        out = {};
        return;
    }
    const auto f = a->firstParticle;
    const auto n = a->particleCount;
    auto copy = [&](const auto& src, auto& dst) { dst.assign(src.begin() + f, src.begin() + f + n); };
    copy(mPositions, out.Positions);
    copy(mRestPositions, out.RestPositions);
    copy(mOrientations, out.Orientations);
    copy(mRestOrientations, out.RestOrientations);
    copy(mVelocities, out.Velocities);
    copy(mAngularVelocities, out.AngularVelocities);
    copy(mInvMasses, out.InvMasses);
    copy(mInvRotationalMasses, out.InvRotationalMasses);
    copy(mPhases, out.Phases);
    copy(mPrincipalRadii, out.PrincipalRadii);
    copy(mColors, out.Colors);
    // Rest arc lengths as they are now, so a rope shortened by the cursor reloads at its length.
    float s = 0.0f;
    // Replaces the rest positions copied above, which still hold the arc from creation. Two
    // segments of 0.1 at scale 0.5 are written as 0, 0.05 and 0.1. On reload these become the new
    // base lengths.
    for (int32_t i = 0; i < n; ++i) {
        out.RestPositions[size_t(i)] = glm::vec4(s, 0.0f, 0.0f, 1.0f);
        if (i + 1 < n) s += mSegmentRest[size_t(a->firstSegment + i)];
    }
}

RopeSolverData Solver::GetRopeSolverData(ActorId actor) const {
    RopeSolverData out;
    GetRopeSolverData(actor, out);
    return out;
}

// --- colliders

const Solver::Collider* Solver::FindCollider(ColliderId collider) const {
    // Collider ids follow the same slot and generation scheme as actor ids, with slots of their
    // own.
    if (collider.index >= mColliderSlots.size()) return nullptr;
    const Slot& slot = mColliderSlots[collider.index];
    if (slot.generation != collider.generation || slot.dense < 0) return nullptr;
    return &mColliders[size_t(slot.dense)];
}

bool Solver::IsValid(ColliderId collider) const {
    return FindCollider(collider) != nullptr;
}

namespace {

// Both CreateCollider and SetCollider pass through here, so code that reads mColliders can count
// on finite geometry, a unit normal and a layer from 0 to 31.
ColliderSettings SanitisedCollider(const ColliderSettings& in) {
    ColliderSettings s = in;
    auto finite3 = [](glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    // Both ends are replaced even if one is good, as half of the old rod could be any length.
    if (!finite3(s.a) || !finite3(s.b)) {
        Log::Warning("physics: collider end points are not finite, using a unit rod at the origin");
        s.a = glm::vec3(0.0f);
        s.b = glm::vec3(0.0f, 1.0f, 0.0f);
    }
    if (!std::isfinite(s.radius) || s.radius < 0.0f) {
        Log::Warning("physics: collider radius ", in.radius, " is invalid, using 0.05");
        s.radius = 0.05f;
    }
    const float nl = glm::length(s.normal);
    // Written as a negated comparison so that a NaN length also fails, along with a normal too
    // short to divide by.
    if (!finite3(s.normal) || !(nl > 1e-6f)) {
        Log::Warning("physics: collider normal is invalid, using +y");
        s.normal = {0.0f, 1.0f, 0.0f};
    } else {
        // The offset is not rescaled, so it is a distance along the unit normal: normal (0, 2, 0)
        // with offset 3 is the plane y = 3. RayCast uses it that way.
        s.normal /= nl;
    }
    if (!std::isfinite(s.offset)) s.offset = 0.0f;
    if (!std::isfinite(s.friction) || s.friction < 0.0f) s.friction = 0.0f;
    // RayCast shifts a 32-bit one by the layer, which is undefined for anything outside this
    // range.
    if (s.layer < 0 || s.layer > 31) {
        Log::Warning("physics: collider layer ", in.layer, " is not in 0..31, using 0");
        s.layer = 0;
    }
    // A capsule is a usable fallback because the end points and radius have been checked above
    // whatever the shape.
    if (s.shape != ColliderShape::Capsule && s.shape != ColliderShape::Plane) {
        Log::Warning("physics: unknown collider shape, using a capsule");
        s.shape = ColliderShape::Capsule;
    }
    return s;
}

}  // namespace

ColliderId Solver::CreateCollider(const ColliderSettings& settings) {
    uint32_t slotIndex;
    if (!mFreeColliderSlots.empty()) {
        slotIndex = mFreeColliderSlots.back();
        mFreeColliderSlots.pop_back();
    } else {
        slotIndex = uint32_t(mColliderSlots.size());
        mColliderSlots.push_back({});
    }
    Slot& slot = mColliderSlots[slotIndex];
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    slot.dense = int32_t(mColliders.size());
    mColliders.push_back({{slotIndex, slot.generation}, SanitisedCollider(settings)});
    // The stored pairs were gathered without the new collider, so they are dropped.
    mColliderPairs.clear();
    return mColliders.back().id;
}

// Replaces all the settings but keeps the id and the place in mColliders, so a moving collider can
// be updated without its holder fetching a new id.
void Solver::SetCollider(ColliderId collider, const ColliderSettings& settings) {
    if (!FindCollider(collider)) {
        Log::Warning("physics: SetCollider on an unknown collider");
        return;
    }
    mColliders[size_t(mColliderSlots[collider.index].dense)].settings = SanitisedCollider(settings);
}

void Solver::DestroyCollider(ColliderId collider) {
    if (!FindCollider(collider)) {
        Log::Warning("physics: DestroyCollider on an unknown collider");
        return;
    }
    const int32_t dense = mColliderSlots[collider.index].dense;
    mColliders.erase(mColliders.begin() + dense);
    // Later colliders moved down one place, so their slots must follow or their ids would lead to
    // the wrong collider.
    for (size_t i = size_t(dense); i < mColliders.size(); ++i)
        mColliderSlots[mColliders[i].id.index].dense = int32_t(i);
    mColliderSlots[collider.index].dense = -1;
    mFreeColliderSlots.push_back(collider.index);
    // Pairs gathered before the erase may refer to colliders by their old places.
    mColliderPairs.clear();
}

// --- contact listeners

ListenerId Solver::AddContactListener(ContactListener listener) {
    if (!listener) {
        Log::Warning("physics: empty contact listener ignored");
        // Zero tells the caller that nothing was registered.
        return 0;
    }
    const ListenerId id = mNextListener++;
    // Growing mListeners while one of its functions runs would move that function under its feet.
    (mDispatching ? mAddedWhileDispatching : mListeners).push_back({id, std::move(listener), true});
    return id;
}

// Only marks the entry while a report is being raised, so a listener may remove itself or another
// without disturbing the loop that is calling it. RaiseReport erases it afterwards. An unknown id
// is ignored without a warning.
void Solver::RemoveContactListener(ListenerId id) {
    for (Listener& l : mListeners) {
        if (l.id == id) l.alive = false;
    }
    for (Listener& l : mAddedWhileDispatching) {
        if (l.id == id) l.alive = false;
    }
    if (!mDispatching) std::erase_if(mListeners, [](const Listener& l) { return !l.alive; });
}

// The flag makes AddContactListener and RemoveContactListener put off changes to mListeners until
// the loop is done.
void Solver::RaiseReport() {
    mDispatching = true;
    for (Listener& l : mListeners) {
        // Tested just before each call, so a listener removed by an earlier one is skipped in this
        // same report. If a listener destroys a rope, mReport is cleared and those after it get an
        // empty one.
        if (l.alive) l.fn(*this, mReport);
    }
    mDispatching = false;
    std::erase_if(mListeners, [](const Listener& l) { return !l.alive; });
    // Listeners added while dispatching hear from the next step on.
    for (Listener& l : mAddedWhileDispatching) {
        // One that was added and removed again during the same report is dropped here without ever
        // being called.
        if (l.alive) mListeners.push_back(std::move(l));
    }
    mAddedWhileDispatching.clear();
}

}  // namespace tu::physics
