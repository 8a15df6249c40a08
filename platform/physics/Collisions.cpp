// Broad phase, contact projection with friction, and the contact report.
//
// The broad phase exploits that ropes are chains: consecutive particles are never far apart, so a
// rope cut into runs of a few particles gives small boxes. Boxes are tested pair by pair (a rope's own
// boxes too, for self-collision), and only the particles of boxes that meet are paired. For a level (about 50
// chunks) that is far cheaper than hashing every particle into a grid and probing 14 cells each, and its
// fixed loop order keeps the step deterministic.
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/physics/Lanes.h"
#include "platform/physics/Solver.h"

namespace tu::physics {
namespace {

constexpr int32_t kGroupMask = 0x00FFFFFF;

// Particles per broad-phase chunk: a rope is a chain, so a short run of it has a small box.
constexpr int32_t kChunk = 8;

struct PairCandidateOut {
    int32_t a, b;
};

// Closest point to p on the segment a..b.
glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// Signed distance from a particle centre to the collider surface and the outward normal.
float ColliderDistance(const ColliderSettings& c, glm::vec3 p, glm::vec3& normal) {
    if (c.shape == ColliderShape::Plane) {
        normal = c.normal;
        return glm::dot(c.normal, p) - c.offset;
    }
    const glm::vec3 d = p - ClosestOnSegment(p, c.a, c.b);
    const float len = glm::length(d);
    // A centre exactly on the axis has no way out; push it sideways in a fixed direction.
    normal = len > 1e-9f ? d / len : glm::vec3(1.0f, 0.0f, 0.0f);
    return len - c.radius;
}

// The pair tests of one particle against the eight of a chunk, four lanes at a time where SSE2 is
// there. Each lane does what the scalar test does, |x_j - x_i|^2 < (r_i + r_j + margin)^2 (and, within
// one rope, arcLo_j >= after), so the candidates are the same whatever the width; bit k is lane k.
#if defined(TU_PHYSICS_HAS_SSE)
using ChunkLane = lanes::F4;
#else
using ChunkLane = lanes::F1;
#endif

template <bool Self>
int CloseLanes(const float* cx, const float* cy, const float* cz, const float* cr, const float* arcLo,
               glm::vec3 p, float rp, float margin, float after) {
    using namespace lanes;
    using W = ChunkLane;
    const W px = Set(W{}, p.x), py = Set(W{}, p.y), pz = Set(W{}, p.z), ri = Set(W{}, rp),
            m = Set(W{}, margin);
    int bits = 0;
    for (int k = 0; k < kChunk; k += W::N) {
        const W dx = Load(W{}, cx + k) - px, dy = Load(W{}, cy + k) - py, dz = Load(W{}, cz + k) - pz;
        const W reach = (ri + Load(W{}, cr + k)) + m;
        W close = Less((dx * dx + dy * dy) + dz * dz, reach * reach);
        if constexpr (Self) close = And(close, GreaterEqual(Load(W{}, arcLo + k), Set(W{}, after)));
        bits |= Bits(close) << k;
    }
    return bits;
}

// Appends (i, first + k) for every bit k, lowest first.
inline int32_t Emit(PairCandidateOut* found, int32_t count, int32_t i, int32_t first, int bits) {
    while (bits) {
        found[count++] = {i, first + __builtin_ctz(unsigned(bits))};
        bits &= bits - 1;
    }
    return count;
}

}  // namespace

void Solver::RebuildChunks() {
    mChunks.clear();
    for (const Actor& a : mActors) {
        const int32_t group = mPhases[size_t(a.firstParticle)] & kGroupMask;
        for (int32_t i = 0; i < a.particleCount; i += kChunk)
            mChunks.push_back({a.firstParticle + i, std::min(kChunk, a.particleCount - i), group});
    }
}

void Solver::FindContacts(glm::vec3 fall) {
    mPairs.clear();
    mColliderPairs.clear();
    const size_t n = mPositions.size();
    if (n == 0) return;
    const float margin = mSettings.collisionMargin;
    const glm::vec3* x = mPositions.data();
    const float* r = mReach.data();

    // Each particle reaches as far as its radius plus the distance it is predicted to travel in this
    // substep, so a pair that closes in quickly is a candidate before it touches (speculative contact).
    for (size_t i = 0; i < n; ++i) mReach[i] = mRadii[i] + glm::distance(x[i], mPrevPositions[i]);
    // How close two particles can come in this substep: every free particle falls by the same amount,
    // which moves no pair closer, so only the travel relative to that fall counts. The report takes
    // every pair within the full reach above; the iterations only need the pairs within this one.
    for (size_t i = 0; i < n; ++i) mCloseReach[i] = mRadii[i] + glm::length(x[i] - mPrevPositions[i] - fall);
    const float skip = mSettings.selfCollisionSkip;
    for (Chunk& c : mChunks) {
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (int32_t k = c.first; k < c.first + c.count; ++k) {
            lo = glm::min(lo, x[k] - r[k]);
            hi = glm::max(hi, x[k] + r[k]);
        }
        // The margin goes on one side of every pair: boxes closer than it may hold a candidate.
        for (int d = 0; d < 3; ++d) c.lo[d] = lo[d], c.hi[d] = hi[d] + margin;
        for (int32_t k = 0; k < kChunk; ++k) {
            const bool in = k < c.count;
            const size_t i = size_t(c.first + (in ? k : 0));
            c.x[k] = in ? x[i].x : 1e18f;
            c.y[k] = in ? x[i].y : 1e18f;
            c.z[k] = in ? x[i].z : 1e18f;
            c.reach[k] = in ? r[i] : 0.0f;
            c.close[k] = in ? mCloseReach[i] : 0.0f;
            c.arcLo[k] = in ? mArc[i] - skip * mRadii[i] : 0.0f;
        }
    }

    // Chunk pairs of different ropes whose boxes meet, then their particle pairs. Chunks are in
    // particle order, so every pair comes out once, as (lower, higher) index, in a fixed order.
    const size_t chunks = mChunks.size();
    for (size_t ca = 0; ca < chunks; ++ca) {
        const Chunk& A = mChunks[ca];
        for (size_t cb = ca + 1; cb < chunks; ++cb) {
            const Chunk& B = mChunks[cb];
            const bool apart = A.group == B.group || A.lo[0] > B.hi[0] || B.lo[0] > A.hi[0] ||
                               A.lo[1] > B.hi[1] || B.lo[1] > A.hi[1] || A.lo[2] > B.hi[2] ||
                               B.lo[2] > A.hi[2];
            if (apart) continue;
            PairCandidateOut found[kChunk * kChunk];
            int32_t count = 0;
            for (int32_t i = A.first; i < A.first + A.count; ++i) {
                // The particle's own reach against the other box first: most of a chunk lies beyond it.
                const float ri = r[i], rm = r[i] + margin;
                if (x[i].x - ri > B.hi[0] || x[i].x + rm < B.lo[0] || x[i].y - ri > B.hi[1] ||
                    x[i].y + rm < B.lo[1] || x[i].z - ri > B.hi[2] || x[i].z + rm < B.lo[2])
                    continue;
                const int bits = CloseLanes<false>(B.x, B.y, B.z, B.reach, nullptr, x[i], ri, margin, 0.0f);
                count = Emit(found, count, i, B.first, bits);
            }
            for (int32_t k = 0; k < count; ++k) mPairs.push_back({found[k].a, found[k].b});
        }
    }
    if (mSettings.selfCollision) FindSelfContacts();

    // Colliders one by one, so their rows come out grouped by collider; the chunk box against the
    // collider's box first, most chunks are far from most rods.
    for (size_t k = 0; k < mColliders.size(); ++k) {
        const ColliderSettings& s = mColliders[k].settings;
        if (!s.collidesWithRopes) continue;
        const bool capsule = s.shape == ColliderShape::Capsule;
        const glm::vec3 lo = glm::min(s.a, s.b) - s.radius - margin, hi = glm::max(s.a, s.b) + s.radius;
        for (const Chunk& c : mChunks) {
            if (capsule && (lo.x > c.hi[0] || lo.y > c.hi[1] || lo.z > c.hi[2] || hi.x < c.lo[0] ||
                            hi.y < c.lo[1] || hi.z < c.lo[2]))
                continue;
            for (int32_t i = c.first; i < c.first + c.count; ++i) {
                if (mInvMasses[size_t(i)] == 0.0f) continue;
                glm::vec3 normal;
                if (ColliderDistance(s, x[i], normal) < mRadii[size_t(i)] + margin)
                    mColliderPairs.push_back({i, int32_t(k)});
            }
        }
    }
}

// Pairs within one rope, after the pairs between ropes. They are not reported, so they need no more
// than the close reach (radius plus travel relative to the common fall), and resting rope has few
// speculative pairs with itself. Near neighbours along the rope (closer at rest than
// selfCollisionSkip contact distances) are left out: the distance constraints hold those apart.
void Solver::FindSelfContacts() {
    const float margin = mSettings.collisionMargin;
    const float skip = mSettings.selfCollisionSkip;
    const glm::vec3* x = mPositions.data();
    const float* radius = mRadii.data();
    const float* arc = mArc.data();
    const float* r = mCloseReach.data();
    for (Chunk& c : mChunks) {
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (int32_t k = c.first; k < c.first + c.count; ++k) {
            lo = glm::min(lo, x[k] - r[k]);
            hi = glm::max(hi, x[k] + r[k]);
        }
        for (int d = 0; d < 3; ++d) c.selfLo[d] = lo[d], c.selfHi[d] = hi[d] + margin;
    }
    // A rope's chunks are consecutive in the list.
    const size_t chunks = mChunks.size();
    for (size_t first = 0, end = 0; first < chunks; first = end) {
        end = first;
        while (end < chunks && mChunks[end].group == mChunks[first].group) ++end;
        for (size_t ca = first; ca < end; ++ca) {
            const Chunk& A = mChunks[ca];
            for (size_t cb = ca; cb < end; ++cb) {
                const Chunk& B = mChunks[cb];
                if (A.selfLo[0] > B.selfHi[0] || B.selfLo[0] > A.selfHi[0] || A.selfLo[1] > B.selfHi[1] ||
                    B.selfLo[1] > A.selfHi[1] || A.selfLo[2] > B.selfHi[2] || B.selfLo[2] > A.selfHi[2])
                    continue;
                PairCandidateOut found[kChunk * kChunk];
                int32_t count = 0;
                for (int32_t i = A.first; i < A.first + A.count; ++i) {
                    const float ri = r[i], rm = r[i] + margin;
                    if (x[i].x - ri > B.selfHi[0] || x[i].x + rm < B.selfLo[0] || x[i].y - ri > B.selfHi[1] ||
                        x[i].y + rm < B.selfLo[1] || x[i].z - ri > B.selfHi[2] || x[i].z + rm < B.selfLo[2])
                        continue;
                    // Particles nearer along the rope than the skip distance are neighbours, and each
                    // pair comes once: only particles after i.
                    const float after = arc[i] + skip * radius[i];
                    int bits = CloseLanes<true>(B.x, B.y, B.z, B.close, B.arcLo, x[i], ri, margin, after);
                    if (i >= B.first) bits &= ~((2 << (i - B.first)) - 1);
                    count = Emit(found, count, i, B.first, bits);
                }
                for (int32_t k = 0; k < count; ++k) mPairs.push_back({found[k].a, found[k].b});
            }
        }
    }
}

// The candidates as the iterations use them: lane slots and the per-substep constants of each pair,
// so an iteration touches only the positions it projects. Pinned pairs have nothing to move and are
// left out here, and so are the pairs only the report needs (see FindContacts).
void Solver::BuildContactRows() {
    PairRows& p = mPairRows;
    const float margin = mSettings.collisionMargin;
    // A pair is iterated when a particle of it is free to move. With self-collision, whose levels are
    // settled denser (strands no longer sink into each other), only pairs within the close reach are:
    // the others are too far apart to touch in this substep, and resting rope otherwise fills the rows
    // with pairs the common fall made look near.
    const bool close = mSettings.selfCollision;
    auto solved = [&](const PairCandidate& c) {
        const size_t a = size_t(c.a), b = size_t(c.b);
        const float reach = mCloseReach[a] + mCloseReach[b] + margin;
        const glm::vec3 d = mPositions[b] - mPositions[a];
        return mInvMasses[a] + mInvMasses[b] > 0.0f && (!close || glm::dot(d, d) < reach * reach);
    };
    size_t rows = 0;
    for (const PairCandidate& c : mPairs) rows += solved(c);
    const size_t padded = (rows + 7) & ~size_t(7);  // whole groups of eight
    for (auto* v : {&p.a, &p.b}) v->resize(padded);
    for (auto* v : {&p.touch2, &p.touch, &p.shareA, &p.shareB, &p.d0x, &p.d0y, &p.d0z}) v->resize(padded);
    // Pairs that touch now go to the front, the others to the back: the touching ones are those that
    // will touch during the iterations, and packed together they fill few groups of four, so the
    // others skip in whole groups.
    size_t front = 0, back = rows;
    for (const PairCandidate& c : mPairs) {
        const size_t a = size_t(c.a), b = size_t(c.b);
        if (!solved(c)) continue;
        const float wa = mInvMasses[a], wb = mInvMasses[b];
        const float w = wa + wb;
        const float touch = mRadii[a] + mRadii[b];
        const glm::vec3 d = mPositions[b] - mPositions[a];
        const bool touching = glm::dot(d, d) < touch * touch;
        const size_t k = touching ? front : back - 1;
        front += touching;
        back -= !touching;
        const glm::vec3 d0 = mPrevPositions[b] - mPrevPositions[a];
        p.a[k] = mSlot[a], p.b[k] = mSlot[b];
        p.touch2[k] = touch * touch, p.touch[k] = touch;
        p.shareA[k] = wa / w, p.shareB[k] = wb / w;
        p.d0x[k] = d0.x, p.d0y[k] = d0.y, p.d0z[k] = d0.z;
    }
    size_t k = rows;
    // Padding: the last slot of the even half is always padding (zeros), and touch 0 never touches.
    const int32_t pad = mLaneStride - 1;
    for (; k < padded; ++k) {
        p.a[k] = p.b[k] = pad;
        p.touch2[k] = p.touch[k] = p.shareA[k] = p.shareB[k] = p.d0x[k] = p.d0y[k] = p.d0z[k] = 0.0f;
    }

    mPlaneRows.slot.clear();
    for (auto* v : mPlaneRows.Floats()) v->clear();
    mCapsuleRows.slot.clear();
    for (auto* v : mCapsuleRows.Floats()) v->clear();
    AppendColliderRows(mColliderPairs);
}

// The candidates come collider by collider, and each collider's run is padded to a whole group of
// eight, so a group of rows never holds one particle twice.
void Solver::AppendColliderRows(std::span<const ColliderCandidate> candidates) {
    const int32_t pad = mLaneStride - 1;
    PlaneRows& pl = mPlaneRows;
    CapsuleRows& q = mCapsuleRows;
    auto padRuns = [&](int32_t collider) {
        if (collider < 0) return;
        if (mColliders[size_t(collider)].settings.shape == ColliderShape::Plane) {
            // No normal and a negative reach: depth -1, never touching.
            while (pl.slot.size() % 8) {
                pl.slot.push_back(pad);
                for (auto* v : pl.Floats()) v->push_back(v == &pl.reach ? -1.0f : 0.0f);
            }
        } else {
            // A reach of zero never touches.
            while (q.slot.size() % 8) {
                q.slot.push_back(pad);
                for (auto* v : q.Floats()) v->push_back(0.0f);
            }
        }
    };
    int32_t last = -1;
    for (const ColliderCandidate& c : candidates) {
        if (c.collider != last) padRuns(last);
        last = c.collider;
        const ColliderSettings& s = mColliders[size_t(c.collider)].settings;
        const size_t i = size_t(c.particle);
        const glm::vec3 x0 = mPrevPositions[i];
        if (s.shape == ColliderShape::Plane) {
            pl.slot.push_back(mSlot[i]);
            pl.reach.push_back(mRadii[i] + s.offset);
            pl.friction.push_back(s.friction);
            pl.px.push_back(s.normal.x), pl.py.push_back(s.normal.y), pl.pz.push_back(s.normal.z);
            pl.x0x.push_back(x0.x), pl.x0y.push_back(x0.y), pl.x0z.push_back(x0.z);
            continue;
        }
        const glm::vec3 axis = s.b - s.a;
        const float len2 = glm::dot(axis, axis);
        q.slot.push_back(mSlot[i]);
        q.reach.push_back(mRadii[i] + s.radius);
        q.friction.push_back(s.friction);
        q.ax.push_back(s.a.x), q.ay.push_back(s.a.y), q.az.push_back(s.a.z);
        q.qx.push_back(axis.x), q.qy.push_back(axis.y), q.qz.push_back(axis.z);
        q.s.push_back(len2 > 0.0f ? 1.0f / len2 : 0.0f);
        q.x0x.push_back(x0.x), q.x0y.push_back(x0.y), q.x0z.push_back(x0.z);
    }
    padRuns(last);
}

// Candidates are found where the particles are predicted to go, but the distance passes can carry a
// particle much further: a rope pulled round a rod or swung by a lifted end moves by several
// thicknesses in one step, and a particle with no row for a rod it was not near then ends the step
// inside it. Half-way through the iterations the free particles are tested again where they are, and
// those that came near a collider without a row get one for the remaining passes. The rows found at
// the start stay as they are, so a step in which no particle came near a new collider is unchanged.
void Solver::AddLateColliderRows() {
    const float margin = mSettings.collisionMargin;
    mLateColliderPairs.clear();
    size_t run = 0;  // the start of collider k's run in mColliderPairs, which is grouped by collider
    for (size_t k = 0; k < mColliders.size(); ++k) {
        const ColliderSettings& s = mColliders[k].settings;
        size_t end = run;
        while (end < mColliderPairs.size() && mColliderPairs[end].collider == int32_t(k)) ++end;
        if (!s.collidesWithRopes) continue;
        const bool capsule = s.shape == ColliderShape::Capsule;
        const glm::vec3 lo = glm::min(s.a, s.b) - s.radius - margin,
                        hi = glm::max(s.a, s.b) + s.radius + margin;
        size_t have = run;  // the run is in particle order
        for (int32_t i = 0; i < int32_t(mPositions.size()); ++i) {
            while (have < end && mColliderPairs[have].particle < i) ++have;
            if (have < end && mColliderPairs[have].particle == i) continue;
            if (mInvMasses[size_t(i)] == 0.0f) continue;
            const size_t slot = size_t(mSlot[size_t(i)]);
            const glm::vec3 p(mLx[slot], mLy[slot], mLz[slot]);
            const float r = mRadii[size_t(i)];
            if (capsule && (p.x + r < lo.x || p.y + r < lo.y || p.z + r < lo.z || p.x - r > hi.x ||
                            p.y - r > hi.y || p.z - r > hi.z))
                continue;
            glm::vec3 normal;
            if (ColliderDistance(s, p, normal) < r + margin) mLateColliderPairs.push_back({i, int32_t(k)});
        }
        run = end;
    }
    if (!mLateColliderPairs.empty()) AppendColliderRows(mLateColliderPairs);
}

// Particle pairs, Jacobi: every touching pair adds its push (along the normal n, to touching) and its
// friction (the relative tangential displacement over the substep, up to the Coulomb limit) to both
// particles, shared by inverse mass; then each particle moves by its sum times min(1, omega / count).
// With d0 the pair's separation at the substep start, the relative displacement is d - d0. Then the
// static colliders, Gauss-Seidel: a collider does not move, so each projection is final. The passes
// themselves are in LanePasses.h.
void Solver::SolveCollisions() {
    const LaneArrays l{mLx.data(),   mLy.data(),   mLz.data(),  mSumX.data(),
                       mSumY.data(), mSumZ.data(), mSumN.data()};
    const PairRows& p = mPairRows;
    const PairRowsView pairs{p.a.data(),
                             p.b.data(),
                             p.touch2.data(),
                             p.touch.data(),
                             p.shareA.data(),
                             p.shareB.data(),
                             p.d0x.data(),
                             p.d0y.data(),
                             p.d0z.data(),
                             p.a.size(),
                             mSettings.particleFriction};
    if (mLanePasses->pairs(pairs, l)) mLanePasses->apply(mSumN.size(), mSettings.collisionRelaxation, l);
    const PlaneRows& pl = mPlaneRows;
    mLanePasses->planes({pl.slot.data(), pl.reach.data(), pl.friction.data(), pl.px.data(), pl.py.data(),
                         pl.pz.data(), pl.x0x.data(), pl.x0y.data(), pl.x0z.data(), pl.slot.size()},
                        l);
    const CapsuleRows& q = mCapsuleRows;
    mLanePasses->capsules(
        {q.slot.data(), q.reach.data(), q.friction.data(), q.ax.data(), q.ay.data(), q.az.data(), q.qx.data(),
         q.qy.data(), q.qz.data(), q.s.data(), q.x0x.data(), q.x0y.data(), q.x0z.data(), q.slot.size()},
        l);
}

// Pairs of one rope are left out: the report is about ropes touching other ropes, and a rope is never
// tangled with itself.
void Solver::BuildReport() {
    mReport.clear();
    for (const PairCandidate& c : mPairs) {
        const size_t a = size_t(c.a), b = size_t(c.b);
        if (mParticleActor[a] == mParticleActor[b]) continue;
        mReport.push_back({c.a, c.b, glm::distance(mPositions[a], mPositions[b]) - mRadii[a] - mRadii[b]});
    }
}

}  // namespace tu::physics
