// One step: position-based dynamics with the distance and collision constraints interleaved.
//
//   v += g h;  v *= 1 - damping h;  x* = x + v h        predict (pinned particles go to their handle)
//   find contacts near x*                                 broad phase once per substep
//   repeat: distance pass, collision pass                 projections on x*
//   v = (x* - x) / h;  x = x*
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
    std::copy(mPositions.begin(), mPositions.end(), mStepStartPositions.begin());
    const int substeps = mSettings.substeps;
    const float h = dt / float(substeps);
    for (int s = 0; s < substeps; ++s) Substep(h, float(s + 1) / float(substeps));
    BuildReport();
    RaiseReport();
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

    FindContacts();

    // Spread the cheaper set evenly over the longer one; within an iteration collisions come last so
    // that the substep ends with ropes apart rather than at their exact lengths.
    const int distanceIterations = mSettings.distanceIterations;
    const int collisionIterations = mSettings.collisionIterations;
    const int iterations = std::max(distanceIterations, collisionIterations);
    for (int k = 0; k < iterations; ++k) {
        if ((k + 1) * distanceIterations / iterations > k * distanceIterations / iterations) SolveDistances(h);
        if ((k + 1) * collisionIterations / iterations > k * collisionIterations / iterations) SolveCollisions();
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
    if (mSettings.distanceSolve == DistanceSolve::Sequential) {
        const float omega = mSettings.distanceRelaxation;
        for (const Actor& a : mActors) {
            const size_t m = size_t(a.particleCount - 1);
            glm::vec3* __restrict x = mPositions.data() + a.firstParticle;
            const float* __restrict w = mInvMasses.data() + a.firstParticle;
            const float* __restrict rest = mSegmentRest.data() + a.firstSegment;
            for (size_t parity = 0; parity < 2; ++parity) {
                for (size_t j = parity; j < m; j += 2) {
                    const float wa = w[j], wb = w[j + 1];
                    const glm::vec3 d = x[j + 1] - x[j];
                    const float len = std::sqrt(glm::dot(d, d));
                    // Pinned pairs and coincident particles have nothing to correct.
                    const float sum = wa + wb;
                    if (sum == 0.0f || len < 1e-9f) continue;
                    const glm::vec3 corr = d * (omega * (len - rest[j]) / (sum * len));
                    x[j] += wa * corr;
                    x[j + 1] -= wb * corr;
                }
            }
        }
        return;
    }

    const float alpha = mSettings.stretchCompliance / (h * h);
    for (const Actor& a : mActors) {
        const size_t m = size_t(a.particleCount - 1);
        const glm::vec3* __restrict x = mPositions.data() + a.firstParticle;
        const float* __restrict rest = mSegmentRest.data() + a.firstSegment;
        glm::vec3* __restrict nj = mChainNormal.data() + a.firstSegment;
        float* __restrict lj = mChainLambda.data() + a.firstSegment;
        // Directions and errors; independent per segment.
        for (size_t j = 0; j < m; ++j) {
            const glm::vec3 d = x[j + 1] - x[j];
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
        glm::vec3* __restrict x = mPositions.data() + a.firstParticle;
        const float* __restrict w = mInvMasses.data() + a.firstParticle;
        const glm::vec3* __restrict nj = mChainNormal.data() + a.firstSegment;
        const float* __restrict lj = mChainLambda.data() + a.firstSegment;
        glm::vec3 carry(0.0f);
        for (size_t j = 0; j < m; ++j) {
            const glm::vec3 f = nj[j] * lj[j];
            x[j] += w[j] * (carry - f);
            carry = f;
        }
        x[m] += w[m] * carry;
    }
}

}  // namespace tu::physics
