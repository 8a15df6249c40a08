// Broad phase, contact projection with friction, and the contact report.
//
// The broad phase exploits that ropes are chains: consecutive particles are never far apart, so a
// rope cut into runs of a few particles gives small boxes. Boxes of different ropes are tested pair by
// pair, and only the particles of boxes that meet are paired. For a level (about 50 chunks) that is
// far cheaper than hashing every particle into a grid and probing 14 cells each, and its fixed loop
// order keeps the step deterministic.
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#if defined(__SSE2__)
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
            mChunks.push_back({a.firstParticle + i, std::min(kChunk, a.particleCount - i), group, {}, {}});
    }
}

void Solver::FindContacts() {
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
                               A.lo[1] > B.hi[1] || B.lo[1] > A.hi[1] || A.lo[2] > B.hi[2] || B.lo[2] > A.hi[2];
            if (apart) continue;
            for (int32_t i = A.first; i < A.first + A.count; ++i) {
                for (int32_t j = B.first; j < B.first + B.count; ++j) {
                    const float reach = r[i] + r[j] + margin;
                    const glm::vec3 d = x[j] - x[i];
                    if (glm::dot(d, d) < reach * reach) mPairs.push_back({i, j});
                }
            }
        }
    }

    // Colliders: the chunk box against the collider's box first, most chunks are far from most rods.
    for (const Chunk& c : mChunks) {
        mChunkColliders.clear();
        for (size_t k = 0; k < mColliders.size(); ++k) {
            const ColliderSettings& s = mColliders[k].settings;
            if (!s.collidesWithRopes) continue;
            if (s.shape == ColliderShape::Capsule) {
                const glm::vec3 lo = glm::min(s.a, s.b) - s.radius, hi = glm::max(s.a, s.b) + s.radius;
                if (lo.x > c.hi[0] || lo.y > c.hi[1] || lo.z > c.hi[2] || hi.x < c.lo[0] - margin ||
                    hi.y < c.lo[1] - margin || hi.z < c.lo[2] - margin)
                    continue;
            }
            mChunkColliders.push_back(int32_t(k));
        }
        if (mChunkColliders.empty()) continue;
        for (int32_t i = c.first; i < c.first + c.count; ++i) {
            if (mInvMasses[size_t(i)] == 0.0f) continue;
            for (const int32_t k : mChunkColliders) {
                glm::vec3 normal;
                if (ColliderDistance(mColliders[size_t(k)].settings, x[i], normal) < mRadii[size_t(i)] + margin)
                    mColliderPairs.push_back({i, k});
            }
        }
    }
}

// The candidates as the iterations use them: lane slots and the per-substep constants of each pair,
// so an iteration touches only the positions it projects. Pinned pairs have nothing to move and are
// left out here.
void Solver::BuildContactRows() {
    PairRows& p = mPairRows;
    for (auto* v : {&p.a, &p.b}) v->clear();
    for (auto* v : {&p.touch2, &p.touch, &p.shareA, &p.shareB, &p.d0x, &p.d0y, &p.d0z}) v->clear();
    auto push = [&](int32_t a, int32_t b, float touch, float shareA, float shareB, glm::vec3 d0) {
        p.a.push_back(a);
        p.b.push_back(b);
        p.touch2.push_back(touch * touch);
        p.touch.push_back(touch);
        p.shareA.push_back(shareA);
        p.shareB.push_back(shareB);
        p.d0x.push_back(d0.x);
        p.d0y.push_back(d0.y);
        p.d0z.push_back(d0.z);
    };
    for (const PairCandidate& c : mPairs) {
        const size_t a = size_t(c.a), b = size_t(c.b);
        const float wa = mInvMasses[a], wb = mInvMasses[b];
        const float w = wa + wb;
        if (w == 0.0f) continue;
        push(mSlot[a], mSlot[b], mRadii[a] + mRadii[b], wa / w, wb / w, mPrevPositions[b] - mPrevPositions[a]);
    }
    // Padding: the last slot of the even half is always padding (zeros), and touch 0 never touches.
    const int32_t pad = mLaneStride - 1;
    while (p.a.size() % 4) push(pad, pad, 0.0f, 0.0f, 0.0f, glm::vec3(0.0f));

    mPlaneRows.clear();
    mCapsuleRows.clear();
    auto row = [&](const ColliderCandidate& c) {
        const size_t i = size_t(c.particle);
        const ColliderSettings& s = mColliders[size_t(c.collider)].settings;
        const glm::vec3 x0 = mPrevPositions[i];
        ColliderRow r{mSlot[i], s.shape == ColliderShape::Plane, 0.0f, s.friction, 0, 0, 0, 0, 0, 0, 0,
                      x0.x, x0.y, x0.z};
        if (r.plane) {
            r.reach = mRadii[i] + s.offset;
            r.px = s.normal.x, r.py = s.normal.y, r.pz = s.normal.z;
        } else {
            const glm::vec3 q = s.b - s.a;
            const float len2 = glm::dot(q, q);
            r.reach = mRadii[i] + s.radius;
            r.px = s.a.x, r.py = s.a.y, r.pz = s.a.z;
            r.qx = q.x, r.qy = q.y, r.qz = q.z;
            r.s = len2 > 0.0f ? 1.0f / len2 : 0.0f;
        }
        return r;
    };
    // Planes one after another, so a run of four rows never holds one particle twice.
    for (size_t k = 0; k < mColliders.size(); ++k) {
        if (mColliders[k].settings.shape != ColliderShape::Plane) continue;
        const size_t start = mPlaneRows.size();
        for (const ColliderCandidate& c : mColliderPairs)
            if (size_t(c.collider) == k) mPlaneRows.push_back(row(c));
        if (mPlaneRows.size() == start) continue;
        ColliderRow never = mPlaneRows.back();
        never.slot = pad;
        never.px = never.py = never.pz = 0.0f;  // no normal and a negative reach: depth -1, never touching
        never.reach = -1.0f;
        while (mPlaneRows.size() % 4) mPlaneRows.push_back(never);
    }
    for (const ColliderCandidate& c : mColliderPairs)
        if (mColliders[size_t(c.collider)].settings.shape != ColliderShape::Plane) mCapsuleRows.push_back(row(c));
}

namespace {

// Friction of a contact: the tangential part t of a displacement is removed up to the Coulomb limit,
// all of it while |t| <= mu * depth (sticking), else mu * depth of it (sliding). Returns the share of
// t to remove.
inline float CoulombShare(float tl2, float limit) { return tl2 > limit * limit ? limit / std::sqrt(tl2) : 1.0f; }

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
    for (size_t g = 0; g < rows; g += 4) {
        const int32_t* ia = p.a.data() + g;
        const int32_t* ib = p.b.data() + g;
        alignas(16) float fx[4], fy[4], fz[4];
        int touching;
#if defined(__SSE2__)
        auto gather = [&](const float* v, const int32_t* i) { return _mm_setr_ps(v[i[0]], v[i[1]], v[i[2]], v[i[3]]); };
        const __m128 dx = _mm_sub_ps(gather(x, ib), gather(x, ia));
        const __m128 dy = _mm_sub_ps(gather(y, ib), gather(y, ia));
        const __m128 dz = _mm_sub_ps(gather(z, ib), gather(z, ia));
        const __m128 len2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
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
#if defined(__SSE2__)
        const __m128 om = _mm_set1_ps(omega), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        for (size_t i = 0; i < slots; i += 4) {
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
        for (size_t i = 0; i < slots; ++i) {
            const float scale = std::min(1.0f, omega / std::max(sn[i], 1.0f));
            x[i] += sx[i] * scale;
            y[i] += sy[i] * scale;
            z[i] += sz[i] * scale;
            sx[i] = sy[i] = sz[i] = sn[i] = 0.0f;
        }
#endif
    }

    // Static colliders, Gauss-Seidel: a collider does not move, so each projection is final. The ground
    // holds most rows and few of them touch, so planes are tested four rows at a time first.
    auto settle = [&](const ColliderRow& c, size_t i, float nx, float ny, float nz, float depth) {
        x[i] += nx * depth;
        y[i] += ny * depth;
        z[i] += nz * depth;
        const float ux = x[i] - c.x0x, uy = y[i] - c.x0y, uz = z[i] - c.x0z;
        const float un = ux * nx + uy * ny + uz * nz;
        const float tx = ux - nx * un, ty = uy - ny * un, tz = uz - nz * un;
        const float keep = CoulombShare(tx * tx + ty * ty + tz * tz, c.friction * depth);
        x[i] -= tx * keep;
        y[i] -= ty * keep;
        z[i] -= tz * keep;
    };
    const size_t planes = mPlaneRows.size();
    for (size_t g = 0; g < planes; g += 4) {
        const ColliderRow* c = mPlaneRows.data() + g;
#if defined(__SSE2__)
        auto field = [&](float ColliderRow::*f) { return _mm_setr_ps(c[0].*f, c[1].*f, c[2].*f, c[3].*f); };
        auto gather = [&](const float* v) { return _mm_setr_ps(v[c[0].slot], v[c[1].slot], v[c[2].slot], v[c[3].slot]); };
        const __m128 height = _mm_add_ps(_mm_add_ps(_mm_mul_ps(field(&ColliderRow::px), gather(x)),
                                                    _mm_mul_ps(field(&ColliderRow::py), gather(y))),
                                         _mm_mul_ps(field(&ColliderRow::pz), gather(z)));
        if (!_mm_movemask_ps(_mm_cmpgt_ps(field(&ColliderRow::reach), height))) continue;
#endif
        for (int l = 0; l < 4; ++l) {
            const size_t i = size_t(c[l].slot);
            const float depth = c[l].reach - (c[l].px * x[i] + c[l].py * y[i] + c[l].pz * z[i]);
            if (depth > 0.0f) settle(c[l], i, c[l].px, c[l].py, c[l].pz, depth);
        }
    }
    for (const ColliderRow& c : mCapsuleRows) {
        const size_t i = size_t(c.slot);
        // Closest point on the axis a + q t, t in [0, 1].
        const float ax = x[i] - c.px, ay = y[i] - c.py, az = z[i] - c.pz;
        const float t = std::clamp((ax * c.qx + ay * c.qy + az * c.qz) * c.s, 0.0f, 1.0f);
        const float dx = ax - c.qx * t, dy = ay - c.qy * t, dz = az - c.qz * t;
        const float len2 = dx * dx + dy * dy + dz * dz;
        if (len2 >= c.reach * c.reach) continue;
        const float len = std::sqrt(len2);
        // A centre exactly on the axis has no way out; push it sideways in a fixed direction.
        if (len > 1e-9f) {
            const float inv = 1.0f / len;
            settle(c, i, dx * inv, dy * inv, dz * inv, c.reach - len);
        } else {
            settle(c, i, 1.0f, 0.0f, 0.0f, c.reach - len);
        }
    }
}

void Solver::BuildReport() {
    mReport.clear();
    for (const PairCandidate& c : mPairs) {
        const size_t a = size_t(c.a), b = size_t(c.b);
        mReport.push_back({c.a, c.b, glm::distance(mPositions[a], mPositions[b]) - mRadii[a] - mRadii[b]});
    }
}

}  // namespace tu::physics
