#pragma once
// The heaviest shipped level (most particles) loaded straight from its level file into a bare solver,
// with the game's solver tuning, its rods as capsules and the floor: what the benchmarks and the
// determinism tests step, without the game scene around it.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/physics/Solver.h"

namespace tu::physics::testing {

struct ShippedLevel {
    std::string name;  // the level file's stem, e.g. "Level90"
    ColliderId ground;
    std::vector<ColliderId> rods;
    std::vector<glm::vec3> rodBases;
    float rodLength = 0.36f;  // each rod's capsule runs from its base this far up
    float rodRadius = 0.04f;
    std::vector<ActorId> ropes;
    std::vector<std::vector<glm::vec3>> handles;  // per rope, its pinned positions
};

// The game's tuning: one substep, 60 distance iterations at 1.5, 30 collision iterations at 2, and
// self-collision.
SolverSettings GameSettings();

// The level file under `levelsDir` whose ropes store the most particles (ties go to the first name in
// order), or an empty name when there is none.
std::filesystem::path HeaviestLevelFile(const std::filesystem::path& levelsDir);

// Builds the level stored in `file` into `solver`. Returns a level with an empty name when the file
// cannot be read.
ShippedLevel LoadShippedLevel(Solver& solver, const std::filesystem::path& file);

}  // namespace tu::physics::testing
