// How a single rope hangs, stretches and changes length.
#include <gtest/gtest.h>

#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/physics/tests/Fixtures.h"

namespace tu::physics {
namespace {

// Catenary y = a cosh(x / a) through both ends: the length fixes a by L = 2 a sinh(S / 2a), and the
// sag at the middle is a (cosh(S / 2a) - 1).
float CatenarySag(float span, float length) {
    float lo = 1e-4f, hi = 1e4f;  // L(a) falls as a grows
    for (int i = 0; i < 200; ++i) {
        const float a = std::sqrt(lo * hi);
        (2.0f * a * std::sinh(span / (2.0f * a)) > length ? lo : hi) = a;
    }
    const float a = std::sqrt(lo * hi);
    return a * (std::cosh(span / (2.0f * a)) - 1.0f);
}

struct HangCase {
    float span, length;
    DistanceSolve scheme;
};

class Catenary : public ::testing::TestWithParam<HangCase> {};

TEST_P(Catenary, MidpointSagMatchesClosedForm) {
    const HangCase c = GetParam();
    SolverSettings settings;
    settings.distanceSolve = c.scheme;
    Solver solver(settings);
    const glm::vec3 a{-0.5f * c.span, 3.0f, 0.0f}, b{0.5f * c.span, 3.0f, 0.0f};
    const ActorId rope = solver.CreateRope(test::PinnedRope(a, b, c.length));
    testing::Run(solver, 500);

    const std::vector<glm::vec3> p = test::ActorPositions(solver, rope);
    const float lowest = std::min_element(p.begin(), p.end(), [](auto u, auto v) { return u.y < v.y; })->y;
    const float expected = CatenarySag(c.span, c.length);
    EXPECT_NEAR(3.0f - lowest, expected, 0.1f * expected) << "span " << c.span << " length " << c.length;
}

INSTANTIATE_TEST_SUITE_P(Ropes, Catenary,
                         ::testing::Values(HangCase{1.0f, 1.2f, DistanceSolve::Chain},
                                           HangCase{1.4f, 2.2f, DistanceSolve::Chain},
                                           HangCase{0.7f, 2.2f, DistanceSolve::Chain},
                                           HangCase{2.0f, 4.6f, DistanceSolve::Chain},
                                           HangCase{1.0f, 1.2f, DistanceSolve::Sequential},
                                           HangCase{1.4f, 2.2f, DistanceSolve::Sequential},
                                           HangCase{0.7f, 2.2f, DistanceSolve::Sequential},
                                           HangCase{2.0f, 4.6f, DistanceSolve::Sequential}));

// A rope held level by its first few particles and free beyond: limp, it hangs straight down from
// the clamp; with bending stiffness it sticks out, and the stiffer the further, without stretching.
float CantileverTipHeight(float bendStiffness) {
    Solver solver;
    RopeSettings rope;
    rope.blueprint.path = {{0.0f, 2.0f, 0.0f}, {0.12f, 2.0f, 0.0f}, {0.6f, 2.0f, 0.0f}};
    rope.blueprint.thickness = 0.03f;
    rope.blueprint.bendStiffness = bendStiffness;
    rope.attachments = {{0}, {1}};  // particles 0 and 2: a clamp, not a hinge
    const ActorId id = solver.CreateRope(rope);
    testing::Run(solver, 200);
    EXPECT_TRUE(test::AllFinite(solver));
    EXPECT_NEAR(solver.CurrentLength(id), solver.RestLength(id), 0.02f * solver.RestLength(id))
        << bendStiffness;
    return test::ActorPositions(solver, id).back().y;
}

TEST(Bending, StiffRopesStickOutFromAClampLimpOnesHang) {
    const float freeLength = 0.6f - 0.12f;
    const float limp = CantileverTipHeight(0.0f), soft = CantileverTipHeight(0.3f),
                stiff = CantileverTipHeight(1.0f);
    EXPECT_LT(limp, 2.0f - 0.9f * freeLength) << "a limp rope hangs";
    EXPECT_GT(soft, limp + 0.02f);
    EXPECT_GT(stiff, soft + 0.05f);
    EXPECT_GT(stiff, 2.0f - 0.7f * freeLength) << "a stiff rope holds its free end well above hanging";
}

TEST(Stretch, PullingAnEndStretchesAndReturningRecovers) {
    Solver solver;
    solver.CreateCollider(ColliderSettings::Ground(testing::kBaseLayer, 1));
    const glm::vec3 a{-0.4f, 0.3f, 0.0f}, b{0.4f, 0.3f, 0.0f};
    const ActorId rope = solver.CreateRope(test::PinnedRope(a, b, 1.0f));
    testing::Run(solver, 100);
    EXPECT_NEAR(solver.CurrentLength(rope), solver.RestLength(rope), 0.01f * solver.RestLength(rope));

    // Out to 1.4 apart over one second, hold, then back.
    for (int i = 1; i <= 25; ++i) {
        solver.SetAttachmentTarget(rope, 1, glm::mix(b, b + glm::vec3(0.6f, 0.0f, 0.0f), float(i) / 25.0f));
        solver.Step(0.04f);
    }
    testing::Run(solver, 25);
    EXPECT_GT(solver.CurrentLength(rope), 1.3f * solver.RestLength(rope));
    for (int i = 1; i <= 25; ++i) {
        solver.SetAttachmentTarget(rope, 1, glm::mix(b + glm::vec3(0.6f, 0.0f, 0.0f), b, float(i) / 25.0f));
        solver.Step(0.04f);
    }
    testing::Run(solver, 100);
    EXPECT_NEAR(solver.CurrentLength(rope), solver.RestLength(rope), 0.01f * solver.RestLength(rope));
}

// A solved rope shrinks with both ends on one rod until it is gone; the cursor must stay stable all
// the way down and past the point where the game removes the rope.
TEST(Cursor, ShrinksSmoothlyToTheEndAndBeyond) {
    Solver solver;
    solver.CreateCollider(ColliderSettings::Ground(testing::kBaseLayer, 1));
    solver.CreateCollider(testing::RodCollider({0.0f, testing::kRodBase, 0.0f}, 2));
    const glm::vec3 a{0.0f, testing::SlotHeight(0), 0.0f}, b{0.0f, testing::SlotHeight(1), 0.0f};
    const ActorId rope = solver.CreateRope(test::PinnedRope(a, b, 2.2f, {{0.8f, 0.05f, 0.0f}}));
    testing::Run(solver, 50);

    const float speed = 2.0f * 2.45f / 2.4f;  // the game's shrink speed for a two-end rope
    float length = solver.RestLength(rope);
    while (length > -0.2f) {
        length -= speed * 0.04f;
        solver.ChangeLength(rope, std::max(length, 0.0f));
        solver.Step(0.04f);
        ASSERT_TRUE(test::AllFinite(solver)) << "at rest length " << length;
        EXPECT_FLOAT_EQ(solver.RestLength(rope), std::max(length, 0.0f));
        if (length <= 0.3f) {
            // Nothing flies off: every particle stays within reach of the pinned ends.
            for (glm::vec3 p : test::ActorPositions(solver, rope))
                ASSERT_LT(glm::distance(p, 0.5f * (a + b)), 0.35f) << "at rest length " << length;
        }
    }
    testing::Run(solver, 50);
    EXPECT_TRUE(test::AllFinite(solver));
    EXPECT_LT(testing::KineticEnergy(solver), 1e-3);
}

TEST(Cursor, LengthensUpToItsLimitAndKeepsTheLengthThroughAStep) {
    Solver solver;
    const ActorId rope = solver.CreateRope(test::PinnedRope({-0.3f, 2.0f, 0.0f}, {0.3f, 2.0f, 0.0f}, 1.0f));
    solver.ChangeLength(rope, 1.2f);
    testing::Run(solver, 200);
    EXPECT_FLOAT_EQ(solver.RestLength(rope), 1.2f);
    EXPECT_NEAR(solver.CurrentLength(rope), 1.2f, 0.012f);
    solver.ChangeLength(rope, 100.0f);  // would open gaps another rope could pass through
    EXPECT_FLOAT_EQ(solver.RestLength(rope), 1.5f);
}

}  // namespace
}  // namespace tu::physics
