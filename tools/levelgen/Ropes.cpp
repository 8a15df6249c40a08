#include "tools/levelgen/Ropes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>

#include "platform/physics/Solver.h"
#include "puzzle/RodGeometry.h"
#include "puzzle/SolverCollider.h"
#include "tools/levelgen/Session.h"

namespace levelgen {

using nlohmann::json;
namespace phys = tu::physics;

namespace {

// The solver's own rule: particles of one rope nearer along it than this many contact distances
// are neighbours held apart by the distance constraints alone.
constexpr float kSelfSkip = 1.5f;
// Crossings are followed only while the two axes are this near (in contact distances): a strand
// moves well under that in one step, so a strand that went through another is seen on both sides.
constexpr float kCrossingReach = 3.0f;
// Segments nearly parallel have no stable side. A crossing counts while the lines' closest points lie
// on both segments (a little beyond their ends, so a crossing at a particle is seen by the segments on
// either side of it); a strand that slides past a segment's end onto the next one is followed there.
constexpr float kMinSine = 0.25f;
constexpr float kBeyondEnd = 0.05f;

struct Run {
    int32_t first, count;
    float seg;  // rest length of a segment
    int index;  // actor number in particle order
};

// Closest points of the lines through p0p1 and q0q1, as parameters along each segment; false when
// the segments are too near parallel to have a stable side.
bool LineClosest(glm::vec3 p0, glm::vec3 p1, glm::vec3 q0, glm::vec3 q1, float& s, float& t) {
    const glm::vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    const float c = glm::dot(d1, r), b = glm::dot(d1, d2);
    const float denom = a * e - b * b;  // |d1 x d2|^2
    if (denom < kMinSine * kMinSine * a * e || denom <= 0.0f) return false;
    s = (b * f - c * e) / denom;
    t = (a * f - b * c) / denom;
    return true;
}

void Keep(Worst& w, float value, int move, double time, const std::string& what) {
    if (value <= w.value) return;
    w = {value, move, time, what};
}

json WorstJson(const Worst& w) {
    return {{"value", w.value}, {"move", w.move}, {"time", w.time}, {"what", w.what}};
}

}  // namespace

json RopeFigures::Json() const {
    return {{"ok", ok},
            {"why", why},
            {"steps", steps},
            {"ropeRope", WorstJson(ropeRope)},
            {"ropeRopeAtRing", WorstJson(ropeRopeAtRing)},
            {"selfRope", WorstJson(selfRope)},
            {"selfRopeAtRing", WorstJson(selfRopeAtRing)},
            {"limitShare", WorstJson(limitShare)},
            {"rod", WorstJson(rod)},
            {"ground", WorstJson(ground)},
            {"stretch", WorstJson(stretch)},
            {"passThroughs", passThroughs},
            {"passThrough", WorstJson(passThrough)}};
}

void RopeMeter::Measure(const phys::Solver& solver, const std::vector<phys::ColliderSettings>& colliders,
                        const std::vector<float>& limits, int move, double time) {
    RopeFigures& f = figures;
    ++f.steps;
    const auto x = solver.Positions();
    const auto r = solver.Radii();
    const auto w = solver.InvMasses();
    const auto owner = solver.ParticleToActor();
    std::vector<Run> runs;
    for (int32_t i = 0; i < int32_t(x.size());) {
        int32_t j = i;
        while (j < int32_t(x.size()) && owner[size_t(j)] == owner[size_t(i)]) ++j;
        const float rest = solver.RestLength(owner[size_t(i)]);
        runs.push_back({i, j - i, j - i > 1 ? rest / float(j - i - 1) : 0.0f, int(runs.size())});
        const float cur = solver.CurrentLength(owner[size_t(i)]);
        const size_t k = runs.size() - 1;
        const float limit = k < limits.size() ? limits[k] : 0.0f;
        if (rest > 0 && limit > 0) {
            char what[96];
            std::snprintf(what, sizeof what, "rope %d: %.3f of rest %.3f, limit %.3f", int(k), cur, rest,
                          limit);
            Keep(f.stretch, cur / rest, move, time, what);
            Keep(f.limitShare, cur / limit, move, time, what);
        }
        i = j;
    }
    // Rest distance along its rope from each particle to the nearest pinned one.
    mToPin.assign(x.size(), 1e9f);
    for (const Run& u : runs)
        for (int32_t p = u.first; p < u.first + u.count; ++p)
            if (w[size_t(p)] <= 0.0f)
                for (int32_t q = u.first; q < u.first + u.count; ++q)
                    mToPin[size_t(q)] = std::min(mToPin[size_t(q)], float(std::abs(q - p)) * u.seg);
    auto atRing = [&](int32_t i) { return mToPin[size_t(i)] < RodGeometry::kRadius + 2.0f * r[size_t(i)]; };
    auto where = [&](int32_t i) {
        for (const Run& u : runs)
            if (i >= u.first && i < u.first + u.count)
                return "rope " + std::to_string(u.index) + " particle " + std::to_string(i - u.first) + "/" +
                       std::to_string(u.count);
        return std::string("?");
    };

    // Particle pairs, every one: a pair the broad phase missed is exactly what this looks for.
    for (const Run& A : runs)
        for (const Run& B : runs) {
            if (B.index < A.index) continue;
            const bool self = A.index == B.index;
            for (int32_t i = A.first; i < A.first + A.count; ++i)
                for (int32_t j = self ? i + 1 : B.first; j < B.first + B.count; ++j) {
                    const float touch = r[size_t(i)] + r[size_t(j)];
                    if (self && float(j - i) * A.seg <= kSelfSkip * touch) continue;
                    const glm::vec3 d = x[size_t(j)] - x[size_t(i)];
                    const float d2 = glm::dot(d, d);
                    if (d2 >= touch * touch) continue;
                    const float depth = (touch - std::sqrt(d2)) / (0.5f * touch);
                    const bool ring = atRing(i) || atRing(j);
                    Worst& slot = self ? (ring ? f.selfRopeAtRing : f.selfRope)
                                       : (ring ? f.ropeRopeAtRing : f.ropeRope);
                    if (depth > slot.value) Keep(slot, depth, move, time, where(i) + " in " + where(j));
                }
        }

    // Free particles against the colliders (pinned ones sit on their handles, inside the rod's ring).
    for (int32_t i = 0; i < int32_t(x.size()); ++i) {
        if (w[size_t(i)] <= 0.0f) continue;
        const glm::vec3 p = x[size_t(i)];
        for (size_t c = 0; c < colliders.size(); ++c) {
            const phys::ColliderSettings& k = colliders[c];
            if (!k.collidesWithRopes) continue;
            if (k.shape == phys::ColliderShape::Plane) {
                const float depth = (r[size_t(i)] - (glm::dot(k.normal, p) - k.offset)) / r[size_t(i)];
                if (depth > f.ground.value) Keep(f.ground, depth, move, time, where(i));
            } else {
                if (atRing(i)) continue;
                const glm::vec3 q = k.b - k.a;
                const float qq = glm::dot(q, q);
                const float s = qq > 0 ? std::clamp(glm::dot(p - k.a, q) / qq, 0.0f, 1.0f) : 0.0f;
                const float depth = (r[size_t(i)] + k.radius - glm::distance(p, k.a + s * q)) / r[size_t(i)];
                if (depth > f.rod.value)
                    Keep(f.rod, depth, move, time, where(i) + " in rod " + std::to_string(c));
            }
        }
    }

    // Crossings: for every two segments lying across each other near their middles, which side of the
    // one the other passes. A side that flips from one step to the next is a strand gone through.
    // A finished rope leaving the solver renumbers the particles after it: nothing to compare then.
    if (x.size() != mLastCount) mLast.clear();
    mLastCount = x.size();
    mNow.clear();
    for (const Run& A : runs)
        for (const Run& B : runs) {
            if (B.index < A.index) continue;
            const bool self = A.index == B.index;
            bool through = false;
            for (int32_t i = A.first; i + 1 < A.first + A.count; ++i)
                for (int32_t j = self ? i + 4 : B.first; j + 1 < B.first + B.count; ++j) {
                    const float touch = r[size_t(i)] + r[size_t(j)];
                    const glm::vec3 p0 = x[size_t(i)], p1 = x[size_t(i) + 1];
                    const glm::vec3 q0 = x[size_t(j)], q1 = x[size_t(j) + 1];
                    const float reach = kCrossingReach * touch + 0.5f * (A.seg + B.seg);
                    const glm::vec3 m = 0.5f * (q0 + q1) - 0.5f * (p0 + p1);
                    if (glm::dot(m, m) > reach * reach) continue;
                    float s, t;
                    if (!LineClosest(p0, p1, q0, q1, s, t)) continue;
                    if (s < -kBeyondEnd || s > 1 + kBeyondEnd || t < -kBeyondEnd || t > 1 + kBeyondEnd)
                        continue;
                    const glm::vec3 u = p1 - p0, v = q1 - q0;
                    const glm::vec3 gap = (q0 + t * v) - (p0 + s * u);
                    const float dist = glm::length(gap);
                    if (dist > kCrossingReach * touch) continue;
                    const glm::vec3 n = glm::cross(u, v);
                    const float side = glm::dot(n, gap) / glm::length(n);
                    // Axes too close to tell a side: keep the side of the step before.
                    if (std::abs(side) < 1e-5f) continue;
                    const uint64_t key = (uint64_t(uint32_t(i)) << 32) | uint32_t(j);
                    const int8_t now = side > 0 ? 1 : -1;
                    mNow.push_back({key, now});
                    auto it = std::lower_bound(mLast.begin(), mLast.end(), key,
                                               [](const Crossing& c, uint64_t k) { return c.key < k; });
                    if (it != mLast.end() && it->key == key && it->side != now && !atRing(i) && !atRing(j) &&
                        !atRing(i + 1) && !atRing(j + 1)) {
                        // A crossing at a particle is seen by the segments on both sides of it: one
                        // strand through another counts once a step for the pair of ropes.
                        if (!through) ++f.passThroughs;
                        through = true;
                        // The nearer the axes are afterwards, the less it looks like a strand that
                        // slipped round a bend; the deepest is the one to look at.
                        const float depth = (touch - dist) / (0.5f * touch);
                        Keep(f.passThrough, std::max(depth, 1e-3f), move, time,
                             where(i) + " through " + where(j));
                    }
                }
        }
    std::swap(mLast, mNow);
}

const std::vector<Pace>& RopePaces() {
    static const std::vector<Pace> set = {{0.0, 0.2, false}, {1.2, 2.0, false}, {0.6, 0.6, true}};
    return set;
}

RopeFigures MeasureRopes(const LoadedLevel& level, const std::vector<Move>& solution, const Pace& pace) {
    RopeMeter meter;
    RopeFigures& out = meter.figures;
    Session s({{level.name.empty() ? "Level" : level.name, LevelFile(level)}}, false);
    if (!s.WaitForPlay(30.0) || s.State() != "SelectState") {
        out.why = "the level did not become playable (state " + s.State() + ")";
        return out;
    }
    int move = 0;
    const double start = s.engine->clock().time();
    std::vector<phys::ColliderSettings> colliders;
    std::vector<float> limits;
    phys::Solver& solver = s.g.solver->solver();
    const uint32_t listener = solver.AddContactListener([&](const phys::Solver& sv, auto) {
        colliders.clear();
        for (const auto& c : s.g.solver->colliders())
            if (c && c->gameObject().activeInHierarchy()) colliders.push_back(c->WorldSettings());
        // The game's ropes by their solver actors, in particle order.
        limits.clear();
        const auto owner = sv.ParticleToActor();
        for (size_t i = 0; i < owner.size(); ++i) {
            if (i > 0 && owner[i] == owner[i - 1]) continue;
            float limit = 0.0f;
            for (const auto& rope : s.levels().Ropes)
                if (rope && rope->Actor && rope->Actor->actorId() == owner[i] && !rope->IsFinished() &&
                    rope->mRopeResizer && !rope->mRopeResizer->mGetSmaller)
                    limit = rope->mRopeResizer->MaxRopeLength;
            limits.push_back(limit);
        }
        meter.Measure(sv, colliders, limits, move, s.engine->clock().time() - start);
    });
    for (size_t i = 0; i < solution.size(); ++i) {
        move = int(i) + 1;
        if (std::string bad = s.PlayMoveAt(solution[i], pace); !bad.empty()) {
            out.why = "move " + std::to_string(i + 1) + ": " + bad;
            break;
        }
        if (s.State() == "GameOverState") break;
    }
    // The board settling after the last move.
    s.AdvanceUntil([] { return false; }, 1.0);
    solver.RemoveContactListener(listener);
    out.ok = out.why.empty();
    return out;
}

}  // namespace levelgen
