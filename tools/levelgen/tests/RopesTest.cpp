// The rope meter on hand-made solver states: it must see what it is there to find.
#include <gtest/gtest.h>

#include "platform/physics/Solver.h"
#include "tools/levelgen/Ropes.h"

namespace {

using namespace levelgen;
using namespace tu::physics;

constexpr float kRadius = 0.03f;

// Rope A along x at height 0.5; rope B along z, crossing it at the origin, `over` above A's axis
// (negative: below). Both pinned at their ends, no gravity, so the particles stay where laid.
struct Crossing {
    Solver solver;
    explicit Crossing(float over) : solver(Settings()) {
        solver.CreateRope(Rope({-0.6f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.0f}));
        solver.CreateRope(Rope({0.0f, 0.5f + over, -0.6f}, {0.0f, 0.5f + over, 0.6f}));
    }
    static SolverSettings Settings() {
        SolverSettings s;
        s.gravity = glm::vec3(0.0f);
        return s;
    }
    static RopeSettings Rope(glm::vec3 a, glm::vec3 b) {
        RopeSettings r;
        r.blueprint.thickness = kRadius;
        r.blueprint.restLength = glm::distance(a, b);
        r.blueprint.path = {a, b};
        r.attachments = {{0}, {1}};
        return r;
    }
};

const std::vector<float> kLimits{2.0f, 2.0f};

TEST(RopeMeter, ApartRopesShowNothingAndAStrandGoneThroughIsCounted) {
    RopeMeter meter;
    Crossing above(2.2f * kRadius), below(-2.2f * kRadius), through(0.0f);
    meter.Measure(above.solver, {}, kLimits, 1, 0.04);
    meter.Measure(above.solver, {}, kLimits, 1, 0.08);
    // Lying across each other without touching, each rope straight: no overlap, no crossing, no
    // self-contact between neighbours, lengths at rest.
    EXPECT_EQ(meter.figures.ropeRope.value, 0.0f);
    EXPECT_EQ(meter.figures.selfRope.value, 0.0f);
    EXPECT_EQ(meter.figures.passThroughs, 0);
    EXPECT_NEAR(meter.figures.stretch.value, 1.0f, 1e-3f);
    // One step later B is below A: it went through.
    meter.Measure(below.solver, {}, kLimits, 2, 0.12);
    EXPECT_EQ(meter.figures.passThroughs, 1);
    EXPECT_EQ(meter.figures.passThrough.move, 2);
    // Axis on axis: two particles nearly on top of each other, close to two radii deep.
    meter.Measure(through.solver, {}, kLimits, 3, 0.16);
    EXPECT_GT(meter.figures.ropeRope.value, 1.5f);
    EXPECT_EQ(meter.figures.ropeRope.move, 3);
}

TEST(RopeMeter, FreeParticlesInARodCountAndTheRingsOfTheEndsDoNot) {
    Crossing scene(2.2f * kRadius);
    // A rod standing through the middle of rope A: its free middle particles lie in it.
    const ColliderSettings rod =
        ColliderSettings::Capsule({0.0f, 0.0f, 0.05f}, {0.0f, 1.0f, 0.05f}, 0.04f, 0, 1);
    RopeMeter meter;
    meter.Measure(scene.solver, {rod}, kLimits, 1, 0.04);
    EXPECT_GT(meter.figures.rod.value, 0.5f);
    // The same rod through A's pinned end: only the ring, which is not counted.
    const ColliderSettings atEnd =
        ColliderSettings::Capsule({-0.6f, 0.0f, 0.0f}, {-0.6f, 1.0f, 0.0f}, 0.04f, 0, 1);
    RopeMeter ring;
    ring.Measure(scene.solver, {atEnd}, kLimits, 1, 0.04);
    EXPECT_EQ(ring.figures.rod.value, 0.0f);
}

}  // namespace
