#pragma once
// Results the solver hands back: the per-step contact report and ray hits.
#include <cstdint>
#include <glm/vec3.hpp>

#include "platform/physics/Ids.h"

namespace tu::physics {

// A pair of particles of different actors that came within the collision margin in a step.
struct ParticleContact {
    int32_t first = 0;      // solver index
    int32_t second = 0;     // solver index
    float distance = 0.0f;  // between the particle surfaces at the end of the step; negative overlaps
};

struct RayHit {
    uint64_t userId = 0;  // the collider's user id
    ColliderId collider;
    int layer = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

}  // namespace tu::physics
