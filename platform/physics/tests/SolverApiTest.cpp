/*
 * Builds the level scene, steps it ten times and checks that it holds more than 400 particles.
 */
#include <gtest/gtest.h>

#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"

namespace tu::physics {
namespace {
TEST(Smoke, Builds) {
    Solver solver;
    auto scene = testing::BuildLevelScene(solver);
    testing::Run(solver, 10);
    EXPECT_GT(solver.ParticleCount(), 400);
}
}  // namespace
}  // namespace tu::physics
