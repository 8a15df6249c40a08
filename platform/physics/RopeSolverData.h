#pragma once
// The per-particle state of one rope, one entry per particle in order along the rope. This is what a
// level snapshot stores so that a settled tangle shows at once on load.
//
// What the solver makes of each array:
//   Positions            world position
//   RestPositions        x = rest arc length from the first particle; w = 1 (y, z unused). The
//                        differences give the segment rest lengths, so a shortened rope keeps its length
//   Orientations, RestOrientations, AngularVelocities, InvRotationalMasses
//                        carried for oriented particles; rope particles are not oriented and keep them
//   Velocities           world velocity, units per second
//   InvMasses            0 pins the particle
//   Phases               collision group in the low 24 bits; the solver assigns the group on load
//   PrincipalRadii       x is the collision radius
//   Colors               RGBA, for the renderer
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace tu::physics {

struct RopeSolverData {
    std::vector<glm::vec3> Positions;
    std::vector<glm::vec4> RestPositions;
    std::vector<glm::quat> Orientations;
    std::vector<glm::quat> RestOrientations;
    std::vector<glm::vec3> Velocities;
    std::vector<glm::vec3> AngularVelocities;
    std::vector<float> InvMasses;
    std::vector<float> InvRotationalMasses;
    std::vector<int32_t> Phases;
    std::vector<glm::vec3> PrincipalRadii;
    std::vector<glm::vec4> Colors;

    size_t ParticleCount() const { return Positions.size(); }
    // Every array has the same, non-zero length.
    bool IsConsistent() const;
};

}  // namespace tu::physics
