#pragma once
// Small scenes the physics tests share.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "platform/physics/Solver.h"

namespace tu::physics::test {

// A rope of `length` pinned at `a` and `b`, laid along a V that dips by whatever the length leaves over
// (so it starts near its rest length), or along `via` when given.
inline RopeSettings PinnedRope(glm::vec3 a, glm::vec3 b, float length, std::vector<glm::vec3> via = {}) {
    RopeSettings rope;
    rope.blueprint.thickness = 0.03f;
    rope.blueprint.restLength = length;
    if (via.empty()) {
        const float half = 0.5f * glm::distance(a, b);
        const float dip = std::sqrt(std::max(0.0f, 0.25f * length * length - half * half));
        via.push_back(0.5f * (a + b) - glm::vec3(0.0f, dip, 0.0f));
    }
    rope.blueprint.path.push_back(a);
    for (glm::vec3 v : via) rope.blueprint.path.push_back(v);
    rope.blueprint.path.push_back(b);
    rope.attachments = {{0}, {int(rope.blueprint.path.size()) - 1}};
    return rope;
}

inline std::vector<glm::vec3> ActorPositions(const Solver& s, ActorId a) {
    std::vector<glm::vec3> out;
    for (int32_t i : s.ActorParticles(a)) out.push_back(s.Positions()[size_t(i)]);
    return out;
}

inline bool AllFinite(const Solver& s) {
    return std::all_of(s.Positions().begin(), s.Positions().end(), [](glm::vec3 p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

// Smallest distance between a particle centre of `a` and one of `b`.
inline float ClosestCentres(const Solver& s, ActorId a, ActorId b) {
    float best = 1e30f;
    for (glm::vec3 p : ActorPositions(s, a))
        for (glm::vec3 q : ActorPositions(s, b)) best = std::min(best, glm::distance(p, q));
    return best;
}

}  // namespace tu::physics::test
