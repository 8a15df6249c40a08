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

// Removes tangential motion `t` (relative displacement over the substep, normal part removed) up to
// the Coulomb limit: all of it when |t| < mu * depth (sticking), else mu * depth of it (sliding).
glm::vec3 FrictionCorrection(glm::vec3 t, float depth, float mu) {
    const float tl = glm::length(t);
    const float limit = mu * depth;
    if (tl <= limit) return t;
    return t * (limit / tl);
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

void Solver::SolveCollisions() {
    // Particle pairs, Jacobi: gather every pair's correction, then apply each particle's sum scaled by
    // min(1, omega / count).
    const float mu = mSettings.particleFriction;
    glm::vec3* x = mPositions.data();
    const glm::vec3* x0 = mPrevPositions.data();
    for (const PairCandidate& c : mPairs) {
        const size_t a = size_t(c.a), b = size_t(c.b);
        const float wa = mInvMasses[a], wb = mInvMasses[b];
        const float w = wa + wb;
        if (w == 0.0f) continue;
        const glm::vec3 d = x[b] - x[a];
        const float touch = mRadii[a] + mRadii[b];
        const float len2 = glm::dot(d, d);
        // Most candidates are speculative and apart: skip them before paying for the square root.
        if (len2 >= touch * touch || len2 < 1e-18f) continue;
        const float len = std::sqrt(len2);
        const float depth = touch - len;
        const glm::vec3 normal = d / len;
        const glm::vec3 rel = (x[b] - x0[b]) - (x[a] - x0[a]);
        const glm::vec3 tangential = rel - normal * glm::dot(rel, normal);
        const glm::vec3 push = normal * (depth / w);
        const glm::vec3 slip = FrictionCorrection(tangential, depth, mu) / w;
        mDelta[a] += wa * (slip - push);
        mDelta[b] += wb * (push - slip);
        mDeltaCount[a] += 1.0f;
        mDeltaCount[b] += 1.0f;
    }
    const float omega = mSettings.collisionRelaxation;
    for (const PairCandidate& c : mPairs) {
        for (const int32_t p : {c.a, c.b}) {
            const size_t i = size_t(p);
            if (mDeltaCount[i] == 0.0f) continue;
            x[i] += mDelta[i] * std::min(1.0f, omega / mDeltaCount[i]);
            mDelta[i] = glm::vec3(0.0f);
            mDeltaCount[i] = 0.0f;
        }
    }

    // Static colliders, Gauss-Seidel: a collider does not move, so each projection is final.
    for (const ColliderCandidate& c : mColliderPairs) {
        const size_t i = size_t(c.particle);
        const ColliderSettings& s = mColliders[size_t(c.collider)].settings;
        glm::vec3 normal;
        const float depth = mRadii[i] - ColliderDistance(s, x[i], normal);
        if (depth <= 0.0f) continue;
        x[i] += normal * depth;
        const glm::vec3 disp = x[i] - x0[i];
        x[i] -= FrictionCorrection(disp - normal * glm::dot(disp, normal), depth, s.friction);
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
