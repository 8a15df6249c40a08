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
    mPairRows.clear();
    mColliderRows.clear();
    for (const PairCandidate& c : mPairs) {
        const size_t a = size_t(c.a), b = size_t(c.b);
        const float wa = mInvMasses[a], wb = mInvMasses[b];
        const float w = wa + wb;
        if (w == 0.0f) continue;
        const glm::vec3 d0 = mPrevPositions[b] - mPrevPositions[a];
        mPairRows.push_back({mSlot[a], mSlot[b], mRadii[a] + mRadii[b], wa / w, wb / w, d0.x, d0.y, d0.z});
    }
    for (const ColliderCandidate& c : mColliderPairs) {
        const size_t i = size_t(c.particle);
        const ColliderSettings& s = mColliders[size_t(c.collider)].settings;
        const glm::vec3 x0 = mPrevPositions[i];
        ColliderRow row{mSlot[i], s.shape == ColliderShape::Plane, 0.0f, s.friction, 0, 0, 0, 0, 0, 0, 0,
                        x0.x, x0.y, x0.z};
        if (row.plane) {
            row.reach = mRadii[i] + s.offset;
            row.px = s.normal.x, row.py = s.normal.y, row.pz = s.normal.z;
        } else {
            const glm::vec3 q = s.b - s.a;
            const float len2 = glm::dot(q, q);
            row.reach = mRadii[i] + s.radius;
            row.px = s.a.x, row.py = s.a.y, row.pz = s.a.z;
            row.qx = q.x, row.qy = q.y, row.qz = q.z;
            row.s = len2 > 0.0f ? 1.0f / len2 : 0.0f;
        }
        mColliderRows.push_back(row);
    }
}

// Particle pairs, Jacobi: every touching pair adds its push (along the normal n, to touching) and its
// friction (the relative tangential displacement over the substep, up to the Coulomb limit) to both
// particles, shared by inverse mass; then each particle moves by its sum times min(1, omega / count).
// With d0 the pair's separation at the substep start, the relative displacement is d - d0.
void Solver::SolveCollisions() {
    const float mu = mSettings.particleFriction;
    float* __restrict x = mLx.data();
    float* __restrict y = mLy.data();
    float* __restrict z = mLz.data();
    float* __restrict sx = mSumX.data();
    float* __restrict sy = mSumY.data();
    float* __restrict sz = mSumZ.data();
    float* __restrict sn = mSumN.data();
    bool any = false;
    for (const PairRow& c : mPairRows) {
        const size_t a = size_t(c.a), b = size_t(c.b);
        const float dx = x[b] - x[a], dy = y[b] - y[a], dz = z[b] - z[a];
        const float len2 = dx * dx + dy * dy + dz * dz;
        // Most candidates are speculative and apart: skip them before paying for the square root.
        if (len2 >= c.touch * c.touch || len2 < 1e-18f) continue;
        any = true;
        const float len = std::sqrt(len2);
        const float inv = 1.0f / len;
        const float nx = dx * inv, ny = dy * inv, nz = dz * inv;
        const float depth = c.touch - len;
        const float rx = dx - c.d0x, ry = dy - c.d0y, rz = dz - c.d0z;
        const float rn = rx * nx + ry * ny + rz * nz;
        const float tx = rx - nx * rn, ty = ry - ny * rn, tz = rz - nz * rn;
        // Coulomb: all of the slip while it is below mu * depth (sticking), else mu * depth of it.
        const float tl2 = tx * tx + ty * ty + tz * tz;
        const float limit = mu * depth;
        const float keep = tl2 > limit * limit ? limit / std::sqrt(tl2) : 1.0f;
        const float fx = tx * keep - nx * depth, fy = ty * keep - ny * depth, fz = tz * keep - nz * depth;
        sx[a] += c.shareA * fx;
        sy[a] += c.shareA * fy;
        sz[a] += c.shareA * fz;
        sn[a] += 1.0f;
        sx[b] -= c.shareB * fx;
        sy[b] -= c.shareB * fy;
        sz[b] -= c.shareB * fz;
        sn[b] += 1.0f;
    }
    if (any) {
        // Every slot at once: untouched ones add zero. A straight loop over the lanes vectorises,
        // which beats visiting the touched particles through the pairs.
        const float omega = mSettings.collisionRelaxation;
        const size_t slots = mSumN.size();
        for (size_t i = 0; i < slots; ++i) {
            const float scale = std::min(1.0f, omega / std::max(sn[i], 1.0f));
            x[i] += sx[i] * scale;
            y[i] += sy[i] * scale;
            z[i] += sz[i] * scale;
            sx[i] = sy[i] = sz[i] = sn[i] = 0.0f;
        }
    }

    // Static colliders, Gauss-Seidel: a collider does not move, so each projection is final.
    for (const ColliderRow& c : mColliderRows) {
        const size_t i = size_t(c.slot);
        float nx, ny, nz, depth;
        if (c.plane) {
            nx = c.px, ny = c.py, nz = c.pz;
            depth = c.reach - (nx * x[i] + ny * y[i] + nz * z[i]);
            if (depth <= 0.0f) continue;
        } else {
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
                nx = dx * inv, ny = dy * inv, nz = dz * inv;
            } else {
                nx = 1.0f, ny = 0.0f, nz = 0.0f;
            }
            depth = c.reach - len;
        }
        x[i] += nx * depth;
        y[i] += ny * depth;
        z[i] += nz * depth;
        const float ux = x[i] - c.x0x, uy = y[i] - c.x0y, uz = z[i] - c.x0z;
        const float un = ux * nx + uy * ny + uz * nz;
        const float tx = ux - nx * un, ty = uy - ny * un, tz = uz - nz * un;
        const float tl2 = tx * tx + ty * ty + tz * tz;
        const float limit = c.friction * depth;
        const float keep = tl2 > limit * limit ? limit / std::sqrt(tl2) : 1.0f;
        x[i] -= tx * keep;
        y[i] -= ty * keep;
        z[i] -= tz * keep;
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
