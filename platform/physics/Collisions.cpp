// Broad phase, contact projection with friction, and the contact report.
//
// The broad phase hashes every particle into a uniform grid whose cells are as wide as the largest
// interaction distance (two radii plus the margin), so every candidate of a particle lies in the 27
// cells around it. Buckets are filled by a counting sort in particle order, which keeps the pair
// order, and with it the whole step, deterministic.
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/physics/Solver.h"

namespace tu::physics {
namespace {

constexpr int32_t kGroupMask = 0x00FFFFFF;

struct Cell {
    int32_t x, y, z;
    friend bool operator==(Cell, Cell) = default;
};

Cell CellOf(glm::vec3 p, float invSize) {
    return {int32_t(std::floor(p.x * invSize)), int32_t(std::floor(p.y * invSize)),
            int32_t(std::floor(p.z * invSize))};
}

uint32_t Hash(Cell c, uint32_t mask) {
    uint32_t h = uint32_t(c.x) * 0x8da6b343u + uint32_t(c.y) * 0xd8163841u + uint32_t(c.z) * 0xcb1ab31fu;
    h ^= h >> 15;  // the low bits of the products alone spread neighbouring cells poorly
    return h & mask;
}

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

void Solver::FindContacts() {
    mPairs.clear();
    mColliderPairs.clear();
    const size_t n = mPositions.size();
    if (n == 0) return;
    const float margin = mSettings.collisionMargin;

    // Each particle reaches as far as its radius plus the distance it is predicted to travel in this
    // substep, so a pair that closes in quickly is a candidate before it touches (speculative contact).
    float maxReach = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        mReach[i] = mRadii[i] + glm::distance(mPositions[i], mPrevPositions[i]);
        maxReach = std::max(maxReach, mReach[i]);
    }
    const float cellSize = std::max(2.0f * maxReach + margin, 1e-4f);
    const float invSize = 1.0f / cellSize;
    const uint32_t buckets = uint32_t(mCellStart.size() - 1);
    const uint32_t mask = buckets - 1;

    // Counting sort of particles into buckets.
    std::fill(mCellStart.begin(), mCellStart.end(), 0);
    for (size_t i = 0; i < n; ++i) {
        const Cell c = CellOf(mPositions[i], invSize);
        mCell[i] = {c.x, c.y, c.z};
        const uint32_t b = Hash(c, mask);
        mCellOf[i] = int32_t(b);
        ++mCellStart[b + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) mCellStart[b + 1] += mCellStart[b];
    // Scatter with a running cursor per bucket; mCellStart[b] ends up at the bucket's end, so undo
    // that shift afterwards instead of keeping a second array.
    for (size_t i = 0; i < n; ++i) mSorted[size_t(mCellStart[size_t(mCellOf[i])]++)] = int32_t(i);
    for (uint32_t b = buckets; b > 0; --b) mCellStart[b] = mCellStart[b - 1];
    mCellStart[0] = 0;

    // Half of the 27 neighbours: the cell itself (pairs with j > i) and the 13 cells that come after it
    // in (z, y, x) order, so every pair of cells is visited from one side only.
    static constexpr int kHalf[13][3] = {{1, 0, 0},  {-1, 1, 0}, {0, 1, 0},  {1, 1, 0},  {-1, -1, 1},
                                         {0, -1, 1}, {1, -1, 1}, {-1, 0, 1}, {0, 0, 1},  {1, 0, 1},
                                         {-1, 1, 1}, {0, 1, 1},  {1, 1, 1}};
    const glm::vec3* x = mPositions.data();
    const float* r = mReach.data();
    const glm::ivec3* cellOf = mCell.data();
    auto consider = [&](size_t i, int32_t j, int32_t groupI) {
        if ((mPhases[size_t(j)] & kGroupMask) == groupI) return;
        const float reach = r[i] + r[j] + margin;
        const glm::vec3 d = x[j] - x[i];
        if (glm::dot(d, d) >= reach * reach) return;
        mPairs.push_back(i < size_t(j) ? PairCandidate{int32_t(i), j} : PairCandidate{j, int32_t(i)});
    };
    for (size_t i = 0; i < n; ++i) {
        const int32_t groupI = mPhases[i] & kGroupMask;
        const glm::ivec3 ci = cellOf[i];
        {
            const uint32_t b = uint32_t(mCellOf[i]);
            for (int32_t k = mCellStart[b]; k < mCellStart[b + 1]; ++k) {
                const int32_t j = mSorted[size_t(k)];
                if (size_t(j) > i && cellOf[j] == ci) consider(i, j, groupI);
            }
        }
        for (const auto& o : kHalf) {
            const glm::ivec3 cn{ci.x + o[0], ci.y + o[1], ci.z + o[2]};
            const uint32_t b = Hash({cn.x, cn.y, cn.z}, mask);
            for (int32_t k = mCellStart[b]; k < mCellStart[b + 1]; ++k) {
                const int32_t j = mSorted[size_t(k)];
                // Another cell may share this bucket; only particles of the cell itself count.
                if (cellOf[j] == cn) consider(i, j, groupI);
            }
        }
    }

    for (size_t i = 0; i < n; ++i) {
        if (mInvMasses[i] == 0.0f) continue;
        for (size_t c = 0; c < mColliders.size(); ++c) {
            const ColliderSettings& s = mColliders[c].settings;
            if (!s.collidesWithRopes) continue;
            if (s.shape == ColliderShape::Capsule) {
                // Box test first: most particles are far from most rods.
                const float reach = s.radius + mRadii[i] + margin;
                const glm::vec3 lo = glm::min(s.a, s.b) - reach, hi = glm::max(s.a, s.b) + reach;
                const glm::vec3 p = mPositions[i];
                if (p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z) continue;
            }
            glm::vec3 normal;
            if (ColliderDistance(s, mPositions[i], normal) < mRadii[i] + margin)
                mColliderPairs.push_back({int32_t(i), int32_t(c)});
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
