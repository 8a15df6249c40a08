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
#if defined(__SSE2__) || defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/physics/Solver.h"

namespace tu::physics {
namespace {

constexpr int32_t kGroupMask = 0x00FFFFFF;

// Particles per broad-phase chunk: a rope is a chain, so a short run of it has a small box.
constexpr int32_t kChunk = 8;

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

}  // namespace

void Solver::RebuildChunks() {
    mChunks.clear();
    for (const Actor& a : mActors) {
        const int32_t group = mPhases[size_t(a.firstParticle)] & kGroupMask;
        for (int32_t i = 0; i < a.particleCount; i += kChunk)
            mChunks.push_back(
                {a.firstParticle + i, std::min(kChunk, a.particleCount - i), group, {}, {}, {}, {}});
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
    for (Chunk& c : mChunks) {
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (int32_t k = c.first; k < c.first + c.count; ++k) {
            lo = glm::min(lo, x[k] - r[k]);
            hi = glm::max(hi, x[k] + r[k]);
        }
        // The margin goes on one side of every pair: boxes closer than it may hold a candidate.
        for (int d = 0; d < 3; ++d) c.lo[d] = lo[d], c.hi[d] = hi[d] + margin;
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
            // Every pair is written and kept only when close: no branch to mispredict per pair.
            PairCandidate found[kChunk * kChunk];
            int32_t count = 0;
            for (int32_t i = A.first; i < A.first + A.count; ++i) {
                // The particle's own reach against the other box first: most of a chunk lies beyond it.
                const float ri = r[i], rm = r[i] + margin;
                if (x[i].x - ri > B.hi[0] || x[i].x + rm < B.lo[0] || x[i].y - ri > B.hi[1] ||
                    x[i].y + rm < B.lo[1] || x[i].z - ri > B.hi[2] || x[i].z + rm < B.lo[2])
                    continue;
                for (int32_t j = B.first; j < B.first + B.count; ++j) {
                    const float reach = r[i] + r[j] + margin;
                    const glm::vec3 d = x[j] - x[i];
                    found[count] = {i, j};
                    count += glm::dot(d, d) < reach * reach;
                }
            }
            mPairs.insert(mPairs.end(), found, found + count);
        }
    }
    if (mSettings.selfCollision) FindSelfContacts(fall);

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
// reach than can close the gap: the travel relative to the common fall (the same for every free
// particle in a substep) bounds how far two particles can approach each other, and resting rope then
// has few speculative pairs with itself. Near neighbours along the rope (closer at rest than
// selfCollisionSkip contact distances) are left out: the distance constraints hold those apart.
void Solver::FindSelfContacts(glm::vec3 fall) {
    const size_t n = mPositions.size();
    const float margin = mSettings.collisionMargin;
    const float skip = mSettings.selfCollisionSkip;
    const glm::vec3* x = mPositions.data();
    const float* radius = mRadii.data();
    const float* arc = mArc.data();
    float* r = mSelfReach.data();
    for (size_t i = 0; i < n; ++i) r[i] = radius[i] + glm::length(x[i] - mPrevPositions[i] - fall);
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
                PairCandidate found[kChunk * kChunk];
                int32_t count = 0;
                for (int32_t i = A.first; i < A.first + A.count; ++i) {
                    const float ri = r[i], rm = r[i] + margin;
                    if (x[i].x - ri > B.selfHi[0] || x[i].x + rm < B.selfLo[0] || x[i].y - ri > B.selfHi[1] ||
                        x[i].y + rm < B.selfLo[1] || x[i].z - ri > B.selfHi[2] || x[i].z + rm < B.selfLo[2])
                        continue;
                    // Particles nearer along the rope than the skip distance are neighbours.
                    const float after = arc[i] + skip * radius[i];
                    for (int32_t j = std::max(B.first, i + 1); j < B.first + B.count; ++j) {
                        const float reach = r[i] + r[j] + margin;
                        const glm::vec3 d = x[j] - x[i];
                        found[count] = {i, j};
                        count += (glm::dot(d, d) < reach * reach) & (arc[j] - skip * radius[j] >= after);
                    }
                }
                mPairs.insert(mPairs.end(), found, found + count);
            }
        }
    }
}

// The candidates as the iterations use them: lane slots and the per-substep constants of each pair,
// so an iteration touches only the positions it projects. Pinned pairs have nothing to move and are
// left out here.
void Solver::BuildContactRows() {
    PairRows& p = mPairRows;
    size_t rows = 0;
    for (const PairCandidate& c : mPairs) rows += mInvMasses[size_t(c.a)] + mInvMasses[size_t(c.b)] > 0.0f;
    const size_t padded = (rows + 7) & ~size_t(7);  // whole groups of four or eight
    for (auto* v : {&p.a, &p.b}) v->resize(padded);
    for (auto* v : {&p.touch2, &p.touch, &p.shareA, &p.shareB, &p.d0x, &p.d0y, &p.d0z}) v->resize(padded);
    // Pairs that touch now go to the front, the others to the back: the touching ones are those that
    // will touch during the iterations, and packed together they fill few groups of four, so the
    // others skip in whole groups.
    size_t front = 0, back = rows;
    for (const PairCandidate& c : mPairs) {
        const size_t a = size_t(c.a), b = size_t(c.b);
        const float wa = mInvMasses[a], wb = mInvMasses[b];
        const float w = wa + wb;
        if (w == 0.0f) continue;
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

    // The candidates come collider by collider, so a run of four rows never holds one particle twice.
    mPlaneRows.clear();
    CapsuleRows& q = mCapsuleRows;
    q.slot.clear();
    for (auto* v : q.Floats()) v->clear();
    auto padRuns = [&](int32_t collider) {
        if (collider < 0) return;
        if (mColliders[size_t(collider)].settings.shape == ColliderShape::Plane) {
            // No normal and a negative reach: depth -1, never touching.
            while (mPlaneRows.size() % 4) mPlaneRows.push_back({pad, -1.0f, 0, 0, 0, 0, 0, 0, 0});
        } else {
            // A reach of zero never touches.
            while (q.slot.size() % 4) {
                q.slot.push_back(pad);
                for (auto* v : q.Floats()) v->push_back(0.0f);
            }
        }
    };
    int32_t last = -1;
    for (const ColliderCandidate& c : mColliderPairs) {
        if (c.collider != last) padRuns(last);
        last = c.collider;
        const ColliderSettings& s = mColliders[size_t(c.collider)].settings;
        const size_t i = size_t(c.particle);
        const glm::vec3 x0 = mPrevPositions[i];
        if (s.shape == ColliderShape::Plane) {
            mPlaneRows.push_back({mSlot[i], mRadii[i] + s.offset, s.friction, s.normal.x, s.normal.y,
                                  s.normal.z, x0.x, x0.y, x0.z});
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

namespace {

// Friction of a contact: the tangential part t of a displacement is removed up to the Coulomb limit,
// all of it while |t| <= mu * depth (sticking), else mu * depth of it (sliding). Returns the share of
// t to remove.
inline float CoulombShare(float tl2, float limit) {
    return tl2 > limit * limit ? limit / std::sqrt(tl2) : 1.0f;
}

#if defined(__x86_64__)
__attribute__((target("avx"))) inline __m256 Gather8(const float* v, const int32_t* i) {
    return _mm256_setr_ps(v[i[0]], v[i[1]], v[i[2]], v[i[3]], v[i[4]], v[i[5]], v[i[6]], v[i[7]]);
}

// The pair pass of SolveCollisions eight pairs at a time, for processors with AVX; the same operations
// per lane as the four-lane loop there, so the same bits. Returns whether any pair touched.
__attribute__((target("avx"))) bool PairsWide(const int32_t* ia, const int32_t* ib, const float* touch2,
                                              const float* touch, const float* shareA, const float* shareB,
                                              const float* d0x, const float* d0y, const float* d0z,
                                              size_t rows, float mu, const float* x, const float* y,
                                              const float* z, float* sx, float* sy, float* sz, float* sn) {
    bool any = false;
    for (size_t g = 0; g < rows; g += 8) {
        const int32_t* a = ia + g;
        const int32_t* b = ib + g;
        const __m256 dx = _mm256_sub_ps(Gather8(x, b), Gather8(x, a));
        const __m256 dy = _mm256_sub_ps(Gather8(y, b), Gather8(y, a));
        const __m256 dz = _mm256_sub_ps(Gather8(z, b), Gather8(z, a));
        const __m256 len2 =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_mul_ps(dz, dz));
        const __m256 mask = _mm256_and_ps(_mm256_cmp_ps(len2, _mm256_loadu_ps(touch2 + g), _CMP_LT_OS),
                                          _mm256_cmp_ps(len2, _mm256_set1_ps(1e-18f), _CMP_GE_OS));
        const int touching = _mm256_movemask_ps(mask);
        if (!touching) continue;
        any = true;
        const __m256 one = _mm256_set1_ps(1.0f), tiny = _mm256_set1_ps(1e-30f);
        const __m256 len = _mm256_sqrt_ps(_mm256_max_ps(len2, tiny));
        const __m256 inv = _mm256_div_ps(one, len);
        const __m256 nx = _mm256_mul_ps(dx, inv), ny = _mm256_mul_ps(dy, inv), nz = _mm256_mul_ps(dz, inv);
        const __m256 depth = _mm256_sub_ps(_mm256_loadu_ps(touch + g), len);
        const __m256 rx = _mm256_sub_ps(dx, _mm256_loadu_ps(d0x + g));
        const __m256 ry = _mm256_sub_ps(dy, _mm256_loadu_ps(d0y + g));
        const __m256 rz = _mm256_sub_ps(dz, _mm256_loadu_ps(d0z + g));
        const __m256 rn =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(rx, nx), _mm256_mul_ps(ry, ny)), _mm256_mul_ps(rz, nz));
        const __m256 tx = _mm256_sub_ps(rx, _mm256_mul_ps(nx, rn)),
                     ty = _mm256_sub_ps(ry, _mm256_mul_ps(ny, rn)),
                     tz = _mm256_sub_ps(rz, _mm256_mul_ps(nz, rn));
        const __m256 tl2 =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(tx, tx), _mm256_mul_ps(ty, ty)), _mm256_mul_ps(tz, tz));
        const __m256 limit = _mm256_mul_ps(_mm256_set1_ps(mu), depth);
        const __m256 slide = _mm256_cmp_ps(tl2, _mm256_mul_ps(limit, limit), _CMP_GT_OS);
        const __m256 share = _mm256_div_ps(limit, _mm256_sqrt_ps(_mm256_max_ps(tl2, tiny)));
        const __m256 keep = _mm256_or_ps(_mm256_and_ps(slide, share), _mm256_andnot_ps(slide, one));
        alignas(32) float fx[8], fy[8], fz[8];
        _mm256_store_ps(
            fx, _mm256_and_ps(mask, _mm256_sub_ps(_mm256_mul_ps(tx, keep), _mm256_mul_ps(nx, depth))));
        _mm256_store_ps(
            fy, _mm256_and_ps(mask, _mm256_sub_ps(_mm256_mul_ps(ty, keep), _mm256_mul_ps(ny, depth))));
        _mm256_store_ps(
            fz, _mm256_and_ps(mask, _mm256_sub_ps(_mm256_mul_ps(tz, keep), _mm256_mul_ps(nz, depth))));
        for (int l = 0; l < 8; ++l) {
            if (!(touching & (1 << l))) continue;
            const size_t pa = size_t(a[l]), pb = size_t(b[l]);
            const float ka = shareA[g + size_t(l)], kb = shareB[g + size_t(l)];
            sx[pa] += ka * fx[l];
            sy[pa] += ka * fy[l];
            sz[pa] += ka * fz[l];
            sn[pa] += 1.0f;
            sx[pb] -= kb * fx[l];
            sy[pb] -= kb * fy[l];
            sz[pb] -= kb * fz[l];
            sn[pb] += 1.0f;
        }
    }
    return any;
}

// The Jacobi apply of SolveCollisions eight slots at a time.
__attribute__((target("avx"))) void ApplyWide(size_t slots, float omega, float* x, float* y, float* z,
                                              float* sx, float* sy, float* sz, float* sn) {
    const __m256 om = _mm256_set1_ps(omega), one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    for (size_t i = 0; i < slots; i += 8) {
        const __m256 scale =
            _mm256_min_ps(one, _mm256_div_ps(om, _mm256_max_ps(_mm256_loadu_ps(sn + i), one)));
        _mm256_storeu_ps(
            x + i, _mm256_add_ps(_mm256_loadu_ps(x + i), _mm256_mul_ps(_mm256_loadu_ps(sx + i), scale)));
        _mm256_storeu_ps(
            y + i, _mm256_add_ps(_mm256_loadu_ps(y + i), _mm256_mul_ps(_mm256_loadu_ps(sy + i), scale)));
        _mm256_storeu_ps(
            z + i, _mm256_add_ps(_mm256_loadu_ps(z + i), _mm256_mul_ps(_mm256_loadu_ps(sz + i), scale)));
        _mm256_storeu_ps(sx + i, zero);
        _mm256_storeu_ps(sy + i, zero);
        _mm256_storeu_ps(sz + i, zero);
        _mm256_storeu_ps(sn + i, zero);
    }
}
#endif

}  // namespace

// Particle pairs, Jacobi: every touching pair adds its push (along the normal n, to touching) and its
// friction (the relative tangential displacement over the substep, up to the Coulomb limit) to both
// particles, shared by inverse mass; then each particle moves by its sum times min(1, omega / count).
// With d0 the pair's separation at the substep start, the relative displacement is d - d0.
//
// Pairs go four at a time: the test whether any of the four touches is one vector compare, and most
// candidates are speculative and apart. Only a group with a touching pair pays for the projection,
// and its lanes are then added one by one (two lanes may share a particle).
void Solver::SolveCollisions() {
    const float mu = mSettings.particleFriction;
    float* __restrict x = mLx.data();
    float* __restrict y = mLy.data();
    float* __restrict z = mLz.data();
    float* __restrict sx = mSumX.data();
    float* __restrict sy = mSumY.data();
    float* __restrict sz = mSumZ.data();
    float* __restrict sn = mSumN.data();
    const PairRows& p = mPairRows;
    const size_t rows = p.a.size();
    bool any = false;
    size_t done = 0;  // rows handled by the wide loop
#if defined(__x86_64__)
    if (mWideLanes) {
        any = PairsWide(p.a.data(), p.b.data(), p.touch2.data(), p.touch.data(), p.shareA.data(),
                        p.shareB.data(), p.d0x.data(), p.d0y.data(), p.d0z.data(), rows, mu, x, y, z, sx, sy,
                        sz, sn);
        done = rows;
    }
#endif
    for (size_t g = done; g < rows; g += 4) {
        const int32_t* ia = p.a.data() + g;
        const int32_t* ib = p.b.data() + g;
        alignas(16) float fx[4], fy[4], fz[4];
        int touching;
#if defined(__SSE2__)
        auto gather = [&](const float* v, const int32_t* i) {
            return _mm_setr_ps(v[i[0]], v[i[1]], v[i[2]], v[i[3]]);
        };
        const __m128 dx = _mm_sub_ps(gather(x, ib), gather(x, ia));
        const __m128 dy = _mm_sub_ps(gather(y, ib), gather(y, ia));
        const __m128 dz = _mm_sub_ps(gather(z, ib), gather(z, ia));
        const __m128 len2 =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        const __m128 mask = _mm_and_ps(_mm_cmplt_ps(len2, _mm_loadu_ps(p.touch2.data() + g)),
                                       _mm_cmpge_ps(len2, _mm_set1_ps(1e-18f)));
        touching = _mm_movemask_ps(mask);
        if (!touching) continue;
        const __m128 len = _mm_sqrt_ps(_mm_max_ps(len2, _mm_set1_ps(1e-30f)));
        const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), len);
        const __m128 nx = _mm_mul_ps(dx, inv), ny = _mm_mul_ps(dy, inv), nz = _mm_mul_ps(dz, inv);
        const __m128 depth = _mm_sub_ps(_mm_loadu_ps(p.touch.data() + g), len);
        const __m128 rx = _mm_sub_ps(dx, _mm_loadu_ps(p.d0x.data() + g));
        const __m128 ry = _mm_sub_ps(dy, _mm_loadu_ps(p.d0y.data() + g));
        const __m128 rz = _mm_sub_ps(dz, _mm_loadu_ps(p.d0z.data() + g));
        const __m128 rn = _mm_add_ps(_mm_add_ps(_mm_mul_ps(rx, nx), _mm_mul_ps(ry, ny)), _mm_mul_ps(rz, nz));
        const __m128 tx = _mm_sub_ps(rx, _mm_mul_ps(nx, rn)), ty = _mm_sub_ps(ry, _mm_mul_ps(ny, rn)),
                     tz = _mm_sub_ps(rz, _mm_mul_ps(nz, rn));
        const __m128 tl2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, tx), _mm_mul_ps(ty, ty)), _mm_mul_ps(tz, tz));
        const __m128 limit = _mm_mul_ps(_mm_set1_ps(mu), depth);
        const __m128 slide = _mm_cmpgt_ps(tl2, _mm_mul_ps(limit, limit));
        const __m128 share = _mm_div_ps(limit, _mm_sqrt_ps(_mm_max_ps(tl2, _mm_set1_ps(1e-30f))));
        const __m128 keep = _mm_or_ps(_mm_and_ps(slide, share), _mm_andnot_ps(slide, _mm_set1_ps(1.0f)));
        _mm_store_ps(fx, _mm_and_ps(mask, _mm_sub_ps(_mm_mul_ps(tx, keep), _mm_mul_ps(nx, depth))));
        _mm_store_ps(fy, _mm_and_ps(mask, _mm_sub_ps(_mm_mul_ps(ty, keep), _mm_mul_ps(ny, depth))));
        _mm_store_ps(fz, _mm_and_ps(mask, _mm_sub_ps(_mm_mul_ps(tz, keep), _mm_mul_ps(nz, depth))));
#else
        touching = 0;
        for (int l = 0; l < 4; ++l) {
            const size_t a = size_t(ia[l]), b = size_t(ib[l]);
            const float dx = x[b] - x[a], dy = y[b] - y[a], dz = z[b] - z[a];
            const float len2 = dx * dx + dy * dy + dz * dz;
            fx[l] = fy[l] = fz[l] = 0.0f;
            if (!(len2 < p.touch2[g + l] && len2 >= 1e-18f)) continue;
            touching |= 1 << l;
            const float len = std::sqrt(len2);
            const float inv = 1.0f / len;
            const float nx = dx * inv, ny = dy * inv, nz = dz * inv;
            const float depth = p.touch[g + l] - len;
            const float rx = dx - p.d0x[g + l], ry = dy - p.d0y[g + l], rz = dz - p.d0z[g + l];
            const float rn = rx * nx + ry * ny + rz * nz;
            const float tx = rx - nx * rn, ty = ry - ny * rn, tz = rz - nz * rn;
            const float keep = CoulombShare(tx * tx + ty * ty + tz * tz, mu * depth);
            fx[l] = tx * keep - nx * depth;
            fy[l] = ty * keep - ny * depth;
            fz[l] = tz * keep - nz * depth;
        }
        if (!touching) continue;
#endif
        any = true;
        for (int l = 0; l < 4; ++l) {
            if (!(touching & (1 << l))) continue;
            const size_t a = size_t(ia[l]), b = size_t(ib[l]);
            const float ka = p.shareA[g + size_t(l)], kb = p.shareB[g + size_t(l)];
            sx[a] += ka * fx[l];
            sy[a] += ka * fy[l];
            sz[a] += ka * fz[l];
            sn[a] += 1.0f;
            sx[b] -= kb * fx[l];
            sy[b] -= kb * fy[l];
            sz[b] -= kb * fz[l];
            sn[b] += 1.0f;
        }
    }
    if (any) {
        // Every slot at once, four at a time: untouched ones add zero.
        const float omega = mSettings.collisionRelaxation;
        const size_t slots = mSumN.size();
        size_t applied = 0;
#if defined(__x86_64__)
        if (mWideLanes) {
            ApplyWide(slots, omega, x, y, z, sx, sy, sz, sn);
            applied = slots;
        }
#endif
#if defined(__SSE2__)
        const __m128 om = _mm_set1_ps(omega), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        for (size_t i = applied; i < slots; i += 4) {
            const __m128 scale = _mm_min_ps(one, _mm_div_ps(om, _mm_max_ps(_mm_load_ps(sn + i), one)));
            _mm_storeu_ps(x + i, _mm_add_ps(_mm_loadu_ps(x + i), _mm_mul_ps(_mm_loadu_ps(sx + i), scale)));
            _mm_storeu_ps(y + i, _mm_add_ps(_mm_loadu_ps(y + i), _mm_mul_ps(_mm_loadu_ps(sy + i), scale)));
            _mm_storeu_ps(z + i, _mm_add_ps(_mm_loadu_ps(z + i), _mm_mul_ps(_mm_loadu_ps(sz + i), scale)));
            _mm_storeu_ps(sx + i, zero);
            _mm_storeu_ps(sy + i, zero);
            _mm_storeu_ps(sz + i, zero);
            _mm_storeu_ps(sn + i, zero);
        }
#else
        for (size_t i = applied; i < slots; ++i) {
            const float scale = std::min(1.0f, omega / std::max(sn[i], 1.0f));
            x[i] += sx[i] * scale;
            y[i] += sy[i] * scale;
            z[i] += sz[i] * scale;
            sx[i] = sy[i] = sz[i] = sn[i] = 0.0f;
        }
#endif
    }

    // Static colliders, Gauss-Seidel: a collider does not move, so each projection is final. Rows go
    // four at a time; the four rows of a run belong to one collider and so to four particles.
    const size_t planes = mPlaneRows.size();
    for (size_t g = 0; g < planes; g += 4) {
        const PlaneRow* c = mPlaneRows.data() + g;
#if defined(__SSE2__)
        // The ground holds most rows and few of them touch: test the four first.
        auto field = [&](float PlaneRow::*f) { return _mm_setr_ps(c[0].*f, c[1].*f, c[2].*f, c[3].*f); };
        auto gather = [&](const float* v) {
            return _mm_setr_ps(v[c[0].slot], v[c[1].slot], v[c[2].slot], v[c[3].slot]);
        };
        const __m128 height = _mm_add_ps(_mm_add_ps(_mm_mul_ps(field(&PlaneRow::px), gather(x)),
                                                    _mm_mul_ps(field(&PlaneRow::py), gather(y))),
                                         _mm_mul_ps(field(&PlaneRow::pz), gather(z)));
        if (!_mm_movemask_ps(_mm_cmpgt_ps(field(&PlaneRow::reach), height))) continue;
#endif
        for (int l = 0; l < 4; ++l) {
            const size_t i = size_t(c[l].slot);
            const float nx = c[l].px, ny = c[l].py, nz = c[l].pz;
            const float depth = c[l].reach - (nx * x[i] + ny * y[i] + nz * z[i]);
            if (depth <= 0.0f) continue;
            x[i] += nx * depth;
            y[i] += ny * depth;
            z[i] += nz * depth;
            const float ux = x[i] - c[l].x0x, uy = y[i] - c[l].x0y, uz = z[i] - c[l].x0z;
            const float un = ux * nx + uy * ny + uz * nz;
            const float tx = ux - nx * un, ty = uy - ny * un, tz = uz - nz * un;
            const float keep = CoulombShare(tx * tx + ty * ty + tz * tz, c[l].friction * depth);
            x[i] -= tx * keep;
            y[i] -= ty * keep;
            z[i] -= tz * keep;
        }
    }

    // Capsules: push out along the normal from the closest point of the axis to touching, then remove
    // the tangential displacement over the substep up to the Coulomb limit. Most rows near a rod touch
    // it, so all four lanes are projected together and the touching ones written back.
    const CapsuleRows& q = mCapsuleRows;
    const size_t capsules = q.slot.size();
    for (size_t g = 0; g < capsules; g += 4) {
        const int32_t* slot = q.slot.data() + g;
#if defined(__SSE2__)
        auto load = [&](const std::vector<float>& v) { return _mm_loadu_ps(v.data() + g); };
        auto gather = [&](const float* v) {
            return _mm_setr_ps(v[slot[0]], v[slot[1]], v[slot[2]], v[slot[3]]);
        };
        auto dot = [](__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz) {
            return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
        };
        const __m128 px = gather(x), py = gather(y), pz = gather(z);
        const __m128 qx = load(q.qx), qy = load(q.qy), qz = load(q.qz);
        const __m128 ax = _mm_sub_ps(px, load(q.ax)), ay = _mm_sub_ps(py, load(q.ay)),
                     az = _mm_sub_ps(pz, load(q.az));
        // Closest point on the axis a + q t, t in [0, 1].
        const __m128 t =
            _mm_min_ps(_mm_max_ps(_mm_mul_ps(dot(ax, ay, az, qx, qy, qz), load(q.s)), _mm_setzero_ps()),
                       _mm_set1_ps(1.0f));
        const __m128 dx = _mm_sub_ps(ax, _mm_mul_ps(qx, t)), dy = _mm_sub_ps(ay, _mm_mul_ps(qy, t)),
                     dz = _mm_sub_ps(az, _mm_mul_ps(qz, t));
        const __m128 len2 = dot(dx, dy, dz, dx, dy, dz);
        const __m128 reach = load(q.reach);
        const __m128 touching = _mm_cmplt_ps(len2, _mm_mul_ps(reach, reach));
        if (!_mm_movemask_ps(touching)) continue;
        const __m128 len = _mm_sqrt_ps(len2);
        // A centre exactly on the axis has no way out; push it sideways in a fixed direction.
        const __m128 onAxis = _mm_cmple_ps(len, _mm_set1_ps(1e-9f));
        const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), _mm_max_ps(len, _mm_set1_ps(1e-9f)));
        const __m128 nx =
            _mm_or_ps(_mm_andnot_ps(onAxis, _mm_mul_ps(dx, inv)), _mm_and_ps(onAxis, _mm_set1_ps(1.0f)));
        const __m128 ny = _mm_andnot_ps(onAxis, _mm_mul_ps(dy, inv));
        const __m128 nz = _mm_andnot_ps(onAxis, _mm_mul_ps(dz, inv));
        const __m128 depth = _mm_sub_ps(reach, len);
        const __m128 sx = _mm_add_ps(px, _mm_mul_ps(nx, depth)), sy = _mm_add_ps(py, _mm_mul_ps(ny, depth)),
                     sz = _mm_add_ps(pz, _mm_mul_ps(nz, depth));
        const __m128 ux = _mm_sub_ps(sx, load(q.x0x)), uy = _mm_sub_ps(sy, load(q.x0y)),
                     uz = _mm_sub_ps(sz, load(q.x0z));
        const __m128 un = dot(ux, uy, uz, nx, ny, nz);
        const __m128 tx = _mm_sub_ps(ux, _mm_mul_ps(nx, un)), ty = _mm_sub_ps(uy, _mm_mul_ps(ny, un)),
                     tz = _mm_sub_ps(uz, _mm_mul_ps(nz, un));
        const __m128 tl2 = dot(tx, ty, tz, tx, ty, tz);
        const __m128 limit = _mm_mul_ps(load(q.friction), depth);
        const __m128 slide = _mm_cmpgt_ps(tl2, _mm_mul_ps(limit, limit));
        const __m128 share = _mm_div_ps(limit, _mm_sqrt_ps(_mm_max_ps(tl2, _mm_set1_ps(1e-30f))));
        const __m128 keep = _mm_or_ps(_mm_and_ps(slide, share), _mm_andnot_ps(slide, _mm_set1_ps(1.0f)));
        auto pick = [&](__m128 moved, __m128 t, __m128 old) {
            return _mm_or_ps(_mm_and_ps(touching, _mm_sub_ps(moved, _mm_mul_ps(t, keep))),
                             _mm_andnot_ps(touching, old));
        };
        alignas(16) float ox[4], oy[4], oz[4];
        _mm_store_ps(ox, pick(sx, tx, px));
        _mm_store_ps(oy, pick(sy, ty, py));
        _mm_store_ps(oz, pick(sz, tz, pz));
        for (int l = 0; l < 4; ++l) {
            x[slot[l]] = ox[l];
            y[slot[l]] = oy[l];
            z[slot[l]] = oz[l];
        }
#else
        for (size_t l = 0; l < 4; ++l) {
            const size_t i = size_t(slot[l]), r = g + l;
            const float ax = x[i] - q.ax[r], ay = y[i] - q.ay[r], az = z[i] - q.az[r];
            const float t =
                std::min(std::max((ax * q.qx[r] + ay * q.qy[r] + az * q.qz[r]) * q.s[r], 0.0f), 1.0f);
            const float dx = ax - q.qx[r] * t, dy = ay - q.qy[r] * t, dz = az - q.qz[r] * t;
            const float len2 = dx * dx + dy * dy + dz * dz;
            if (!(len2 < q.reach[r] * q.reach[r])) continue;
            const float len = std::sqrt(len2);
            const bool onAxis = len <= 1e-9f;
            const float inv = 1.0f / std::max(len, 1e-9f);
            const float nx = onAxis ? 1.0f : dx * inv, ny = onAxis ? 0.0f : dy * inv,
                        nz = onAxis ? 0.0f : dz * inv;
            const float depth = q.reach[r] - len;
            const float sx = x[i] + nx * depth, sy = y[i] + ny * depth, sz = z[i] + nz * depth;
            const float ux = sx - q.x0x[r], uy = sy - q.x0y[r], uz = sz - q.x0z[r];
            const float un = ux * nx + uy * ny + uz * nz;
            const float tx = ux - nx * un, ty = uy - ny * un, tz = uz - nz * un;
            const float keep = CoulombShare(tx * tx + ty * ty + tz * tz, q.friction[r] * depth);
            x[i] = sx - tx * keep;
            y[i] = sy - ty * keep;
            z[i] = sz - tz * keep;
        }
#endif
    }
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
