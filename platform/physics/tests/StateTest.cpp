// Snapshots of the particle state, determinism, threads, allocation and bad input.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "platform/log/Log.h"
#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/physics/testing/ShippedLevel.h"
#include "platform/physics/tests/AllocationCounter.h"
#include "platform/physics/tests/Fixtures.h"

namespace tu::physics {
namespace {

// The level scene with one handle of every rope swinging, as the game moves ends between rods.
void StepWithHandles(Solver& solver, const testing::LevelScene& scene, int first, int steps) {
    for (int i = first; i < first + steps; ++i) {
        for (size_t r = 0; r < scene.ropes.size(); ++r) {
            const glm::vec3 h = scene.handles[r][0];
            const float t = 0.04f * float(i) + float(r);
            solver.SetAttachmentTarget(scene.ropes[r], 0,
                                       h + glm::vec3(0.1f * std::sin(t), 0.2f * (1 - std::cos(t)), 0));
        }
        solver.Step(0.04f);
    }
}

TEST(Snapshot, ASettledRopeLoadedFromItsArraysDoesNotMove) {
    // Settle a rope draped over a rod and across another rope, then shorten it a little.
    Solver solver;
    solver.CreateCollider(ColliderSettings::Ground(testing::kBaseLayer, 1));
    solver.CreateCollider(testing::RodCollider({0, testing::kRodBase, 0}, 2));
    solver.CreateRope(test::PinnedRope({-0.6f, 0.03f, 0.3f}, {0.6f, 0.03f, 0.3f}, 1.3f, {{0, 0.03f, 0.3f}}));
    const RopeSettings settings = test::PinnedRope({-0.5f, 0.2f, 0.0f}, {0.5f, 0.2f, 0.6f}, 2.0f,
                                                   {{0.0f, 0.45f, 0.0f}, {0.0f, 0.1f, 0.3f}});
    const ActorId rope = solver.CreateRope(settings);
    testing::Run(solver, 100);
    solver.ChangeLength(rope, 1.9f);
    testing::Run(solver, 200);
    const RopeSolverData saved = solver.GetRopeSolverData(rope);
    ASSERT_TRUE(saved.IsConsistent());

    // A fresh solver holds the same rod, ground and the other rope; the loaded rope starts from arrays.
    Solver loaded;
    loaded.CreateCollider(ColliderSettings::Ground(testing::kBaseLayer, 1));
    loaded.CreateCollider(testing::RodCollider({0, testing::kRodBase, 0}, 2));
    RopeSettings other =
        test::PinnedRope({-0.6f, 0.03f, 0.3f}, {0.6f, 0.03f, 0.3f}, 1.3f, {{0, 0.03f, 0.3f}});
    other.startFromState = true;
    other.initialState = solver.GetRopeSolverData(ActorId{0, 1});
    loaded.CreateRope(other);
    RopeSettings fromState = settings;
    fromState.initialState = saved;
    fromState.startFromState = true;
    const ActorId copy = loaded.CreateRope(fromState);
    EXPECT_NEAR(loaded.RestLength(copy), solver.RestLength(rope), 1e-5f);
    for (int a = 0; a < loaded.AttachmentCount(copy); ++a)
        loaded.SetAttachmentTarget(copy, a, loaded.Positions()[size_t(loaded.AttachmentParticle(copy, a))]);

    loaded.Step(0.04f);
    const std::vector<glm::vec3> after = test::ActorPositions(loaded, copy);
    ASSERT_EQ(after.size(), saved.Positions.size());
    float moved = 0.0f;
    for (size_t i = 0; i < after.size(); ++i)
        moved = std::max(moved, glm::distance(after[i], saved.Positions[i]));
    EXPECT_LE(moved, 0.001f);
}

TEST(Snapshot, InconsistentArraysFallBackToTheBlueprint) {
    LogCapture log;
    Solver solver;
    RopeSettings settings = test::PinnedRope({0, 1, 0}, {1, 1, 0}, 1.2f);
    settings.startFromState = true;
    settings.initialState = BuildParticles(settings.blueprint);
    settings.initialState.Colors.pop_back();
    const ActorId rope = solver.CreateRope(settings);
    EXPECT_TRUE(log.Contains("building from the blueprint"));
    EXPECT_EQ(solver.ActorParticles(rope).size(), size_t(ParticleCount(settings.blueprint)));
}

std::vector<glm::vec3> RunLevel(int steps) {
    Solver solver;
    const testing::LevelScene scene = testing::BuildLevelScene(solver);
    StepWithHandles(solver, scene, 0, steps);
    return {solver.Positions().begin(), solver.Positions().end()};
}

TEST(Determinism, SameStartAndHandleMotionGiveIdenticalBits) {
    const std::vector<glm::vec3> a = RunLevel(150);
    const std::vector<glm::vec3> b = RunLevel(150);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec3)), 0);
}

TEST(Determinism, SolversOnSeveralThreadsMatchTheSerialRun) {
    const std::vector<glm::vec3> serial = RunLevel(100);
    std::vector<std::vector<glm::vec3>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results) threads.emplace_back([&r] { r = RunLevel(100); });
    for (auto& t : threads) t.join();
    for (const auto& r : results)
        EXPECT_EQ(std::memcmp(r.data(), serial.data(), serial.size() * sizeof(glm::vec3)), 0);
}

// Showing pinned particles at their handles between steps (as the game does every frame, so rings sit
// on their ropes) changes nothing the simulation computes: the same steps give the same bits and the
// same rope lengths as a solver that is never told.
TEST(ShownEnds, DrawOnTheHandleAndChangeNoSimulatedResult) {
    Solver plain, shown;
    const testing::LevelScene a = testing::BuildLevelScene(plain);
    const testing::LevelScene b = testing::BuildLevelScene(shown);
    for (int step = 0; step < 150; ++step) {
        for (size_t r = 0; r < a.ropes.size(); ++r) {
            const glm::vec3 h =
                a.handles[r][0] + glm::vec3(0.2f * std::sin(0.1f * float(step + int(r))), 0.1f, 0);
            plain.SetAttachmentTarget(a.ropes[r], 0, h);
            shown.SetAttachmentTarget(b.ropes[r], 0, h);
            // Two frames between steps: the handle has moved on past where the step will take it.
            for (int frame = 1; frame <= 2; ++frame) {
                const glm::vec3 now = h + glm::vec3(0.01f * float(frame), 0, 0);
                shown.ShowAttachmentAt(b.ropes[r], 0, now);
                const auto i = size_t(shown.AttachmentParticle(b.ropes[r], 0));
                ASSERT_EQ(shown.Positions()[i], now);
                ASSERT_EQ(shown.PreviousPositions()[i], now);
                ASSERT_EQ(shown.CurrentLength(b.ropes[r]), plain.CurrentLength(a.ropes[r]));
            }
            // The game pushes the handle's position as the target before each step.
            shown.SetAttachmentTarget(b.ropes[r], 0, h);
        }
        plain.Step(0.04f);
        shown.Step(0.04f);
    }
    ASSERT_EQ(plain.ParticleCount(), shown.ParticleCount());
    EXPECT_EQ(std::memcmp(plain.Positions().data(), shown.Positions().data(), plain.Positions().size_bytes()),
              0);
}

TEST(Allocation, NoneInAStepOnceWarmedUp) {
    Solver solver;
    const testing::LevelScene scene = testing::BuildLevelScene(solver);
    size_t heard = 0;
    solver.AddContactListener([&](const Solver&, std::span<const ParticleContact> c) { heard += c.size(); });
    StepWithHandles(solver, scene, 0, 100);
    test::AllocationCounter counter;
    StepWithHandles(solver, scene, 100, 100);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(heard, 0u);
}

// The heaviest shipped level with the game's settings (self-collision on), one end dragged through
// the pile: ropes fold against themselves and others, and still nothing is allocated once warmed up.
TEST(Allocation, NoneInAShippedLevelWithSelfCollisionWhileAnEndIsDragged) {
    Solver solver(testing::GameSettings());
    const testing::ShippedLevel level =
        testing::LoadShippedLevel(solver, testing::HeaviestLevelFile(TWISTUP_LEVELS_DIR));
    ASSERT_FALSE(level.name.empty());
    const glm::vec3 start = level.handles[0][0] + glm::vec3(0.0f, 0.3f, 0.0f);
    auto drag = [&](int first, int steps) {
        for (int k = first; k < first + steps; ++k) {
            const float x = 0.7f * std::sin(0.1f * float(k));
            solver.SetAttachmentTarget(level.ropes[0], 0, start + glm::vec3(x, 0.0f, 0.5f * x));
            solver.Step(0.04f);
        }
    };
    drag(0, 200);
    test::AllocationCounter counter;
    drag(200, 200);
    EXPECT_EQ(counter.Count(), 0);
}

TEST(BadInput, IsLoggedAndReplacedBySafeValues) {
    LogCapture log;
    SolverSettings bad;
    bad.substeps = 0;
    bad.distanceRelaxation = 3.0f;
    bad.damping = std::nanf("");
    Solver solver(bad);
    EXPECT_EQ(solver.Settings().substeps, 1);
    EXPECT_LT(solver.Settings().distanceRelaxation, 2.0f);
    EXPECT_EQ(solver.Settings().damping, SolverSettings{}.damping);

    RopeSettings rope;
    rope.blueprint.path = {glm::vec3(0, 1, 0)};  // one point is no path
    rope.blueprint.thickness = -1.0f;
    const ActorId id = solver.CreateRope(rope);
    EXPECT_GE(solver.ActorParticles(id).size(), 2u);
    solver.SetAttachmentTarget(id, 3, glm::vec3(0));
    solver.SetAttachmentTarget(ActorId{}, 0, glm::vec3(0));
    solver.ChangeLength(id, std::nanf(""));
    solver.Step(-1.0f);
    solver.Step(std::nanf(""));
    EXPECT_FALSE(solver.RayCast(glm::vec3(0), glm::vec3(0), 10.0f, ~0u).has_value());
    testing::Run(solver, 10);
    EXPECT_TRUE(test::AllFinite(solver));
    for (const char* line : {"substeps", "distanceRelaxation", "damping", "path", "thickness", "attachment",
                             "not finite", "step length", "ray cast"})
        EXPECT_TRUE(log.Contains(line)) << line;
}

}  // namespace
}  // namespace tu::physics
