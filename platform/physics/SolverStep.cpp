// One step: position-based dynamics with the distance and collision constraints interleaved.
//
//   v += g h;  v *= 1 - damping h;  x* = x + v h        predict (pinned particles go to their handle)
//   find contacts near x*                                 broad phase once per substep
//   repeat: distance pass, collision pass                 projections on x*, in the lane arrays
//   v = (x* - x) / h;  x = x*
//
// The iterations run on a copy of the positions split by parity and by coordinate (see PrepareLanes):
// both colours of the distance pass then become plain loops over float arrays, run one, four or eight
// lanes at a time (SolverLanes.h), and the collision pass reads three floats per particle instead of
// chasing vec3s.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/log/Log.h"
#include "platform/physics/Solver.h"

namespace tu::physics {
void Solver::Step(float dt) {
    if (!mEnabled) return;
    if (!std::isfinite(dt) || dt <= 0.0f || dt > 1.0f) {
        Log::Warning("physics: step length ", dt, " is not in (0, 1] s, step skipped");
        return;
    }
    // A pinned particle shown at its handle between steps starts from where the last step left it.
    for (const Actor& a : mActors)
        for (const Attachment& at : a.attachments)
            mPositions[size_t(a.firstParticle + at.particle)] = at.from;
    std::copy(mPositions.begin(), mPositions.end(), mStepStartPositions.begin());
    PrepareLanes();
    const int substeps = mSettings.substeps;
    const float h = dt / float(substeps);
    for (int s = 0; s < substeps; ++s) Substep(h, float(s + 1) / float(substeps));
    for (Actor& a : mActors)
        for (Attachment& at : a.attachments) at.from = mPositions[size_t(a.firstParticle + at.particle)];
    BuildReport();
    RaiseReport();
}

// Per-lane coefficients of the red-black pass. Segment j of a rope joins particles j and j + 1; even j
// lands in lane firstLane + j / 2 of the even colour, odd j in lane firstLane + (j - 1) / 2 of the odd
// one. A projection with weights wa, wb and relaxation omega moves the ends by
//     x_a += A g d,  x_b -= B g d,   d = x_b - x_a,  g = 1 - L / |d|,  A = omega wa / (wa + wb), ...
// so a lane stores A, B and L; a lane without a segment (padding, rope ends) has A = B = 0. Rest
// lengths change with the cursor and weights with new ropes, so this runs every step; it is O(n).
void Solver::PrepareLanes() {
    const float omega = mSettings.distanceRelaxation;
    std::fill(mEvenA.begin(), mEvenA.end(), 0.0f);
    std::fill(mEvenB.begin(), mEvenB.end(), 0.0f);
    std::fill(mOddA.begin(), mOddA.end(), 0.0f);
    std::fill(mOddB.begin(), mOddB.end(), 0.0f);
    for (const Actor& a : mActors) {
        const float* w = mInvMasses.data() + a.firstParticle;
        const float* rest = mSegmentRest.data() + a.firstSegment;
        // Rest arc lengths at the current rope length: self-collision skips the near neighbours by them.
        float* arc = mArc.data() + a.firstParticle;
        float along = 0.0f;
        for (int32_t j = 0; j < a.particleCount; ++j) {
            arc[j] = along;
            if (j + 1 < a.particleCount) along += rest[j];
        }
        for (int32_t j = 0; j + 1 < a.particleCount; ++j) {
            const size_t lane = size_t(a.firstLane + j / 2);
            const float sum = w[j] + w[j + 1];
            const float ka = sum > 0.0f ? omega * w[j] / sum : 0.0f;
            const float kb = sum > 0.0f ? omega * w[j + 1] / sum : 0.0f;
            (j & 1 ? mOddA : mEvenA)[lane] = ka;
            (j & 1 ? mOddB : mEvenB)[lane] = kb;
            (j & 1 ? mOddRest : mEvenRest)[lane] = rest[j];
        }
    }
}

void Solver::Substep(float h, float fractionEnd) {
    const size_t n = mPositions.size();
    const glm::vec3 dv = mSettings.gravity * h;
    const float keep = std::max(0.0f, 1.0f - mSettings.damping * h);
    for (size_t i = 0; i < n; ++i) {
        mPrevPositions[i] = mPositions[i];
        if (mInvMasses[i] == 0.0f) continue;
        mVelocities[i] = (mVelocities[i] + dv) * keep;
        mPositions[i] += mVelocities[i] * h;
    }
    // A handle moves its particle along a straight line over the step, so substeps see it in between.
    for (const Actor& a : mActors) {
        for (const Attachment& at : a.attachments) {
            const size_t p = size_t(a.firstParticle + at.particle);
            mPositions[p] = glm::mix(mStepStartPositions[p], at.target, fractionEnd);
        }
    }

    // Every free particle falls by the same amount in a substep, which moves no pair closer.
    FindContacts(dv * keep * h);
    BuildContactRows();

    for (size_t i = 0; i < n; ++i) {
        const size_t s = size_t(mSlot[i]);
        mLx[s] = mPositions[i].x;
        mLy[s] = mPositions[i].y;
        mLz[s] = mPositions[i].z;
    }

    // Spread the cheaper set evenly over the longer one; within an iteration collisions come last so
    // that the substep ends with ropes apart rather than at their exact lengths.
    const int distanceIterations = mSettings.distanceIterations;
    const int collisionIterations = mSettings.collisionIterations;
    const int iterations = std::max(distanceIterations, collisionIterations);
    for (int k = 0; k < iterations; ++k) {
        if (mSettings.lateColliderContacts && k == iterations / 2 && k > 0) AddLateColliderRows();
        if ((k + 1) * distanceIterations / iterations > k * distanceIterations / iterations) {
            SolveDistances(h);
            if (mAnyBending) SolveBending();
        }
        if ((k + 1) * collisionIterations / iterations > k * collisionIterations / iterations)
            SolveCollisions();
    }

    for (size_t i = 0; i < n; ++i) {
        const size_t s = size_t(mSlot[i]);
        mPositions[i] = {mLx[s], mLy[s], mLz[s]};
    }
    const float invH = 1.0f / h;
    for (size_t i = 0; i < n; ++i) mVelocities[i] = (mPositions[i] - mPrevPositions[i]) * invH;
}

// Distance constraints C_j = |x_{j+1} - x_j| - L_j along each rope.
//
// Chain: one Newton step on all of a rope's constraints at once. With n_j the unit segment directions
// and w the inverse masses, the correction dx = W J^T lambda solves (J W J^T + a I) lambda = -C, where
// J W J^T is tridiagonal:
//     A_jj = w_j + w_{j+1} + a,    A_j,j+1 = -w_{j+1} (n_j . n_{j+1})
// and a = compliance / h^2 keeps it regular when the rope is pulled straight between pinned ends.
// A is weakly diagonally dominant, so the Thomas algorithm is stable without pivoting. Then
//     dx_j = w_j (n_{j-1} lambda_{j-1} - n_j lambda_j).
//
// Sequential: Gauss-Seidel projections x_j += w_j s n_j, x_{j+1} -= w_{j+1} s n_j with
// s = omega C_j / (w_j + w_{j+1}), even segments first, then odd: the segments of one colour share no
// particle, so their projections do not wait on each other.
void Solver::SolveDistances(float h) {
    const size_t lanes = size_t((mLanes + 7) & ~7), odd = size_t(mLaneStride);
    if (mLx.empty()) return;  // no rope in the solver: nothing to project (and no array to offset into)
    float* x = mLx.data();
    float* y = mLy.data();
    float* z = mLz.data();
    if (mSettings.distanceSolve == DistanceSolve::Sequential) {
        // The lanes of one colour share no slot, so they are independent and go as wide as the
        // processor allows; a lane with A = B = 0 moves nothing.
        mLanePasses->projectColour(
            {x, y, z, x + odd, y + odd, z + odd, mEvenA.data(), mEvenB.data(), mEvenRest.data(), lanes});
        mLanePasses->projectColour({x + odd, y + odd, z + odd, x + 1, y + 1, z + 1, mOddA.data(),
                                    mOddB.data(), mOddRest.data(), lanes});
        return;
    }

    // Particle j of an actor, read from and written to the lane arrays.
    auto slotOf = [&](const Actor& a, size_t j) { return (j & 1 ? odd : 0) + size_t(a.firstLane) + j / 2; };
    auto at = [&](const Actor& a, size_t j) {
        const size_t s = slotOf(a, j);
        return glm::vec3(x[s], y[s], z[s]);
    };
    auto add = [&](const Actor& a, size_t j, glm::vec3 dx) {
        const size_t s = slotOf(a, j);
        x[s] += dx.x;
        y[s] += dx.y;
        z[s] += dx.z;
    };
    const float alpha = mSettings.stretchCompliance / (h * h);
    for (const Actor& a : mActors) {
        const size_t m = size_t(a.particleCount - 1);
        const float* __restrict rest = mSegmentRest.data() + a.firstSegment;
        glm::vec3* __restrict nj = mChainNormal.data() + a.firstSegment;
        float* __restrict lj = mChainLambda.data() + a.firstSegment;
        // Directions and errors; independent per segment.
        for (size_t j = 0; j < m; ++j) {
            const glm::vec3 d = at(a, j + 1) - at(a, j);
            const float len = glm::length(d);
            // Coincident particles (a rope shrunk to nothing) have no direction and no error to fix.
            const bool ok = len > 1e-9f;
            nj[j] = ok ? d * (1.0f / len) : glm::vec3(0.0f);
            lj[j] = ok ? rest[j] - len : 0.0f;
        }
    }
    for (const Actor& a : mActors) {
        const size_t m = size_t(a.particleCount - 1);
        const float* __restrict w = mInvMasses.data() + a.firstParticle;
        const glm::vec3* __restrict nj = mChainNormal.data() + a.firstSegment;
        float* __restrict dj = mChainDiag.data() + a.firstSegment;
        float* __restrict oj = mChainOff.data() + a.firstSegment;
        for (size_t j = 0; j < m; ++j) dj[j] = w[j] + w[j + 1] + alpha;
        for (size_t j = 0; j + 1 < m; ++j) oj[j] = -w[j + 1] * glm::dot(nj[j], nj[j + 1]);
        oj[m - 1] = 0.0f;
    }

    // The eliminations are serial along a rope (each pivot waits on a division), so ropes of similar
    // length are run side by side in lanes: the processor overlaps the independent chains.
    constexpr size_t kLanes = 4;
    const size_t actors = mChainOrder.size();
    for (size_t g = 0; g < actors; g += kLanes) {
        size_t first[kLanes] = {}, count[kLanes] = {};
        size_t longest = 0;
        for (size_t l = 0; l < kLanes && g + l < actors; ++l) {
            const Actor& a = mActors[size_t(mChainOrder[g + l])];
            first[l] = size_t(a.firstSegment);
            count[l] = size_t(a.particleCount - 1);
            longest = std::max(longest, count[l]);
        }
        float* __restrict lj = mChainLambda.data();
        float* __restrict cj = mChainUpper.data();
        float* __restrict dj = mChainDiag.data();  // diagonal in, inverse pivot out
        const float* __restrict oj = mChainOff.data();
        {  // factorise: inverse pivots and the eliminated upper diagonal
            float prevUpper[kLanes] = {}, prevOff[kLanes] = {};
            for (size_t j = 0; j < longest; ++j) {
                for (size_t l = 0; l < kLanes; ++l) {
                    if (j >= count[l]) continue;
                    const size_t s = first[l] + j;
                    const float pivot = dj[s] - prevOff[l] * prevUpper[l];
                    // A zero pivot: both ends pinned and no compliance, so nothing can move.
                    dj[s] = pivot > 1e-12f ? 1.0f / pivot : 0.0f;
                    prevUpper[l] = cj[s] = oj[s] * dj[s];
                    prevOff[l] = oj[s];
                }
            }
        }
        float prevRhs[kLanes] = {}, prevOff[kLanes] = {};
        for (size_t j = 0; j < longest; ++j) {
            for (size_t l = 0; l < kLanes; ++l) {
                if (j >= count[l]) continue;
                const size_t s = first[l] + j;
                prevRhs[l] = lj[s] = (lj[s] - prevOff[l] * prevRhs[l]) * dj[s];
                prevOff[l] = oj[s];
            }
        }
        float next[kLanes] = {};
        for (size_t l = 0; l < kLanes; ++l)
            if (count[l] > 0) next[l] = lj[first[l] + count[l] - 1];
        for (size_t j = longest - 1; j-- > 0;) {
            for (size_t l = 0; l < kLanes; ++l) {
                if (j + 1 >= count[l]) continue;
                const size_t s = first[l] + j;
                next[l] = lj[s] - cj[s] * next[l];
                lj[s] = next[l];
            }
        }
    }

    // dx_j = w_j (n_{j-1} lambda_{j-1} - n_j lambda_j).
    for (const Actor& a : mActors) {
        const size_t m = size_t(a.particleCount - 1);
        const float* __restrict w = mInvMasses.data() + a.firstParticle;
        const glm::vec3* __restrict nj = mChainNormal.data() + a.firstSegment;
        const float* __restrict lj = mChainLambda.data() + a.firstSegment;
        glm::vec3 carry(0.0f);
        for (size_t j = 0; j < m; ++j) {
            const glm::vec3 f = nj[j] * lj[j];
            add(a, j, w[j] * (carry - f));
            carry = f;
        }
        add(a, m, w[m] * carry);
    }
}

// Bending: every three neighbours j, j + 1, j + 2 are pulled towards a straight line. With c their
// centroid and d = x_{j+1} - c (zero when straight), C = |d| and, W = w_j + 2 w_{j+1} + w_{j+2},
//     x_j += 2 k w_j / W d,   x_{j+1} -= 4 k w_{j+1} / W d,   x_{j+2} += 2 k w_{j+2} / W d,
// which for k = 1 straightens the three without moving their centroid. The triples of a rope overlap,
// so this is a plain Gauss-Seidel sweep; it only runs when some rope asks for it.
void Solver::SolveBending() {
    const size_t odd = size_t(mLaneStride);
    float* x = mLx.data();
    float* y = mLy.data();
    float* z = mLz.data();
    for (const Actor& a : mActors) {
        if (a.bendStiffness <= 0.0f) continue;
        const float* w = mInvMasses.data() + a.firstParticle;
        auto slot = [&](size_t j) { return (j & 1 ? odd : 0) + size_t(a.firstLane) + j / 2; };
        auto project = [&](size_t j) {
            const float sum = w[j] + 2.0f * w[j + 1] + w[j + 2];
            if (sum == 0.0f) return;
            const size_t s0 = slot(j), s1 = slot(j + 1), s2 = slot(j + 2);
            const float third = 1.0f / 3.0f;
            const float dx = x[s1] - (x[s0] + x[s1] + x[s2]) * third;
            const float dy = y[s1] - (y[s0] + y[s1] + y[s2]) * third;
            const float dz = z[s1] - (z[s0] + z[s1] + z[s2]) * third;
            const float k = a.bendStiffness / sum;
            const float k0 = 2.0f * k * w[j], k1 = -4.0f * k * w[j + 1], k2 = 2.0f * k * w[j + 2];
            x[s0] += k0 * dx, y[s0] += k0 * dy, z[s0] += k0 * dz;
            x[s1] += k1 * dx, y[s1] += k1 * dy, z[s1] += k1 * dz;
            x[s2] += k2 * dx, y[s2] += k2 * dy, z[s2] += k2 * dz;
        };
        // Three colours (j mod 3): the triples of one colour share no particle, so the processor can
        // overlap them instead of waiting on each one's result.
        for (size_t colour = 0; colour < 3; ++colour)
            for (size_t j = colour; j + 2 < size_t(a.particleCount); j += 3) project(j);
    }
}

}  // namespace tu::physics
