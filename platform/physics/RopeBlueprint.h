#pragma once
// The recipe of a rope: the path it is laid along and how finely it is cut into particles.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/physics/RopeSolverData.h"

namespace tu::physics {

struct RopeBlueprint {
    std::vector<glm::vec3> path;  // control points of a polyline, at least two
    float thickness = 0.03f;      // particle radius
    // Particles per diameter along the rope: 1 lays them touching, 2 overlapping by half.
    float resolution = 1.0f;
    // Length the rope wants to have; 0 takes the length of the path. Particles are spread evenly
    // along the path either way, and the rope relaxes to this length once simulated.
    float restLength = 0.0f;
    float particleMass = 0.1f;
    // Resistance to bending, 0 (off, a limp rope) to 1: every three neighbouring particles are pulled
    // this fraction of the way towards a straight line per distance iteration.
    float bendStiffness = 0.0f;
    glm::vec4 color{1.0f};
};

// Length of the polyline through `path`.
float PathLength(const std::vector<glm::vec3>& path);

// Number of particles `blueprint` makes (at least 2). Invalid values are logged and replaced.
int ParticleCount(const RopeBlueprint& blueprint);

// The blueprint's bend stiffness, clamped to [0, 1].
float BendStiffness(const RopeBlueprint& blueprint);

// The initial arrays of a rope built from `blueprint`.
RopeSolverData BuildParticles(const RopeBlueprint& blueprint);

// Index of the particle laid nearest to control point `controlPoint` of the path, for a rope of
// `particleCount` particles (the count may differ from the blueprint's when loaded from a snapshot).
int ParticleAtControlPoint(const RopeBlueprint& blueprint, int controlPoint, int particleCount);

}  // namespace tu::physics
