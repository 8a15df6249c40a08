#pragma once
// A level-sized scene for tests and benchmarks: nine rods on the 3 x 3 grid (cells 0.7 apart), seven
// two-end ropes of rest length 2.2 and two four-end ropes of rest length 4.6, thickness 0.03,
// particles touching, laid in layers so that they settle across each other.
#include <vector>

#include "platform/physics/Solver.h"

namespace tu::physics::testing {

constexpr int kInterfaceLayer = 5;
constexpr int kRodLayer = 8;    // mask 256
constexpr int kBaseLayer = 11;  // mask 2048
constexpr float kRodRadius = 0.04f;
constexpr float kRodBase = 0.033f;
constexpr float kRodTop = 0.36f;
constexpr float kThickness = 0.03f;

// World base point of the rod in grid cell (x, y).
glm::vec3 RodPosition(int x, int y);
ColliderSettings RodCollider(glm::vec3 base, uint64_t userId);
// Height of slot `slot` (0 at the bottom) on a rod.
float SlotHeight(int slot);

// A rope of `restLength` through `handles` (pinned), sagging between them by detours whose midpoints
// are lifted by `lift` and pushed sideways by `side` times what the length leaves over.
RopeSettings RopeThroughHandles(const std::vector<glm::vec3>& handles, float restLength, float lift,
                                float side);

struct LevelScene {
    ColliderId ground;
    std::vector<ColliderId> rods;
    std::vector<ActorId> ropes;
    std::vector<std::vector<glm::vec3>> handles;  // per rope, the pinned positions
};

// Builds the scene with `ropeCount` ropes; the nine rope patterns repeat above 9, in higher layers.
LevelScene BuildLevelScene(Solver& solver, int ropeCount = 9, float bendStiffness = 0.0f);

void Run(Solver& solver, int steps, float dt = 0.04f);

// Total kinetic energy with unit particle mass weighting (sum of |v|^2 / 2 over free particles).
double KineticEnergy(const Solver& solver);

}  // namespace tu::physics::testing
