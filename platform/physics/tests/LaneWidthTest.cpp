// Every lane width gives the same bits, and the state after a fixed run matches a golden hash, so a
// change that alters the simulation (or a compiler that fuses or reorders float operations) shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/physics/Solver.h"
#include "platform/physics/SolverLanes.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/physics/testing/ShippedLevel.h"

namespace tu::physics {
namespace {

// FNV-1a over the bytes of every particle's position and velocity.
uint64_t StateHash(const Solver& s) {
    uint64_t h = 1469598103934665603ull;
    auto eat = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    eat(s.Positions().data(), s.Positions().size_bytes());
    eat(s.Velocities().data(), s.Velocities().size_bytes());
    return h;
}

// The widths this build and processor run: one always, four on x86-64, eight with AVX.
std::vector<LaneWidth> Widths() {
    std::vector<LaneWidth> out;
    for (LaneWidth w : {LaneWidth::One, LaneWidth::Four, LaneWidth::Eight})
        if (LanePassesFor(int(w))) out.push_back(w);
    return out;
}

SolverSettings At(LaneWidth width) {
    SolverSettings s = testing::GameSettings();
    s.selfCollisionSkip = 1.5f;  // fixed here, so tuning the default does not move the golden hash
    s.laneWidth = width;
    return s;
}

// The heaviest shipped level, 1000 steps with one end dragged through the pile: every width ends with
// the same bits in every particle.
TEST(LaneWidths, EveryWidthGivesTheSameBitsOnTheHeaviestShippedLevel) {
    const auto file = testing::HeaviestLevelFile(TWISTUP_LEVELS_DIR);
    ASSERT_FALSE(file.empty());
    const std::vector<LaneWidth> widths = Widths();
    ASSERT_GE(widths.size(), 1u);
    std::vector<glm::vec3> reference;
    for (LaneWidth w : widths) {
        Solver solver(At(w));
        ASSERT_EQ(solver.LaneCount(), int(w));
        const testing::ShippedLevel level = testing::LoadShippedLevel(solver, file);
        const glm::vec3 start = level.handles[0][0] + glm::vec3(0.0f, 0.3f, 0.0f);
        for (int k = 0; k < 1000; ++k) {
            if (k >= 200 && k < 600) {
                const float x = 0.7f * std::sin(0.05f * float(k - 200));
                solver.SetAttachmentTarget(level.ropes[0], 0, start + glm::vec3(x, 0.0f, 0.5f * x));
            }
            solver.Step(0.04f);
        }
        const std::vector<glm::vec3> got(solver.Positions().begin(), solver.Positions().end());
        if (reference.empty()) {
            reference = got;
            continue;
        }
        ASSERT_EQ(got.size(), reference.size());
        EXPECT_EQ(std::memcmp(got.data(), reference.data(), got.size() * sizeof(glm::vec3)), 0)
            << int(w) << " lanes differ from " << int(widths[0]) << " on " << level.name;
    }
}

TEST(LaneWidths, AWidthTheProcessorCannotRunFallsBackToTheWidest) {
    SolverSettings s;
    s.laneWidth = LaneWidth(3);
    Solver solver(s);
    EXPECT_EQ(solver.LaneCount(), int(Widths().back()));
}

// One end of every rope swinging as the game moves ends between rods, self-collision on. A change
// that alters the simulation changes this hash and must update it on purpose (the levels' stored
// tangles and solutions were proven with the simulation it guards).
uint64_t GoldenRun(LaneWidth width) {
    Solver solver(At(width));
    const testing::LevelScene scene = testing::BuildLevelScene(solver);
    for (int i = 0; i < 600; ++i) {
        for (size_t r = 0; r < scene.ropes.size(); ++r) {
            const glm::vec3 h = scene.handles[r][0];
            const float t = 0.04f * float(i) + float(r);
            solver.SetAttachmentTarget(scene.ropes[r], 0,
                                       h + glm::vec3(0.3f * std::sin(t), 0.2f * (1 - std::cos(t)), 0));
        }
        solver.Step(0.04f);
    }
    return StateHash(solver);
}

TEST(Determinism, GoldenHashOfTheSwingingLevelSceneAtEveryWidth) {
    for (LaneWidth w : Widths()) EXPECT_EQ(GoldenRun(w), 13264083679114922619ull) << int(w) << " lanes";
}

}  // namespace
}  // namespace tu::physics
