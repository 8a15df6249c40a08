// Ropes against ropes, rods and the ground, and ray casts.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/physics/tests/Fixtures.h"

namespace tu::physics {
namespace {

constexpr float kR = 0.03f;

TEST(RopeOnRope, StaysOnTopWhileAnEndIsDraggedAcross) {
    Solver solver;
    solver.CreateCollider(ColliderSettings::Ground(testing::kBaseLayer, 1));
    const ActorId below =
        solver.CreateRope(test::PinnedRope({-0.8f, kR, 0.0f}, {0.8f, kR, 0.0f}, 1.7f, {{0.0f, kR, 0.0f}}));
    const glm::vec3 a{0.0f, 0.15f, -0.8f}, b{0.0f, 0.15f, 0.8f};
    const ActorId above = solver.CreateRope(test::PinnedRope(a, b, 1.8f, {{0.0f, 0.2f, 0.0f}}));
    testing::Run(solver, 50);

    // Drag b sideways at 2 units per second, to and fro between x = -0.8 and 0.8.
    float closest = 1e30f;
    float x = 0.0f, direction = 1.0f;
    for (int step = 0; step < 2000; ++step) {
        x += direction * 2.0f * 0.04f;
        if (std::fabs(x) >= 0.8f) direction = -direction;
        solver.SetAttachmentTarget(above, 1, b + glm::vec3(x, 0.0f, 0.0f));
        solver.Step(0.04f);
        closest = std::min(closest, test::ClosestCentres(solver, above, below));
    }
    EXPECT_GE(closest, 0.9f * 2.0f * kR);
    // Still on top where they cross: wherever the two ropes overlap seen from above, the dragged one is
    // the higher. (The lower rope may have been pushed along the ground, so look where it is now.)
    int overlaps = 0;
    for (glm::vec3 p : test::ActorPositions(solver, above)) {
        for (glm::vec3 q : test::ActorPositions(solver, below)) {
            if (std::hypot(p.x - q.x, p.z - q.z) >= kR) continue;
            ++overlaps;
            EXPECT_GT(p.y, q.y + kR) << "at " << p.x << " " << p.z;
        }
    }
    EXPECT_GT(overlaps, 0);
    EXPECT_TRUE(test::AllFinite(solver));
}

// Signed angle swept around the y axis through `centre` by the rope's particles, in degrees.
float Winding(const std::vector<glm::vec3>& p, glm::vec3 centre) {
    float total = 0.0f;
    for (size_t i = 1; i < p.size(); ++i) {
        const float a0 = std::atan2(p[i - 1].z - centre.z, p[i - 1].x - centre.x);
        const float a1 = std::atan2(p[i].z - centre.z, p[i].x - centre.x);
        float d = a1 - a0;
        if (d > float(M_PI)) d -= 2.0f * float(M_PI);
        if (d < -float(M_PI)) d += 2.0f * float(M_PI);
        total += d;
    }
    return std::fabs(total) * 180.0f / float(M_PI);
}

TEST(RopeOnRod, WrapHoldsUnderGentlePullAndSlidesOffOverTheTop) {
    Solver solver;
    solver.CreateCollider(ColliderSettings::Ground(testing::kBaseLayer, 1));
    const glm::vec3 base{0.0f, 0.033f, 0.0f};
    const float top = 0.5f;
    solver.CreateCollider(ColliderSettings::Capsule(base, {0.0f, top, 0.0f}, 0.04f, testing::kRodLayer, 2));
    const glm::vec3 a{-0.5f, 0.4f, -0.08f}, b{-0.5f, 0.4f, 0.08f};
    const std::vector<glm::vec3> around = {
        {-0.05f, 0.25f, -0.075f}, {0.075f, 0.25f, 0.0f}, {-0.05f, 0.25f, 0.075f}};
    std::vector<glm::vec3> path = {a};
    path.insert(path.end(), around.begin(), around.end());
    path.push_back(b);
    const ActorId rope = solver.CreateRope(test::PinnedRope(a, b, PathLength(path), around));
    testing::Run(solver, 50);
    ASSERT_GT(Winding(test::ActorPositions(solver, rope), base), 150.0f);

    // Pull both ends 0.05 further away over two seconds, then hold.
    for (int i = 1; i <= 100; ++i) {
        const glm::vec3 pull(-0.05f * std::min(1.0f, float(i) / 50.0f), 0.0f, 0.0f);
        solver.SetAttachmentTarget(rope, 0, a + pull);
        solver.SetAttachmentTarget(rope, 1, b + pull);
        solver.Step(0.04f);
        ASSERT_GT(Winding(test::ActorPositions(solver, rope), base), 150.0f) << "step " << i;
    }
    EXPECT_GT(solver.CurrentLength(rope), solver.RestLength(rope));  // it really is under tension

    // Lift the ends well above the rod's top: the loop rides up and off.
    const glm::vec3 lift(-0.05f, 1.0f, 0.0f);
    for (int i = 1; i <= 100; ++i) {
        const glm::vec3 up = lift * std::min(1.0f, float(i) / 50.0f) +
                             glm::vec3(-0.05f, 0.0f, 0.0f) * (1.0f - std::min(1.0f, float(i) / 50.0f));
        solver.SetAttachmentTarget(rope, 0, a + up);
        solver.SetAttachmentTarget(rope, 1, b + up);
        solver.Step(0.04f);
    }
    EXPECT_LT(Winding(test::ActorPositions(solver, rope), base), 60.0f);
    for (glm::vec3 p : test::ActorPositions(solver, rope)) {
        const float horizontal = std::hypot(p.x, p.z);
        EXPECT_TRUE(p.y > top || horizontal > 0.04f + kR + 0.02f) << p.x << " " << p.y << " " << p.z;
    }
}

// A lifted end carried to and fro over the level scene at the speed of the game's flights (a tapped
// end, about 2.7 units/s) and of a quick drag (7.5 units/s, a fifth of a metre a step): the distance
// passes swing the rope far beyond where its particles were predicted to go, into rods they had no
// contact with. No free particle may end a step in a rod (the first particles of an end, on the ring
// round its rod, are left out).
class LiftedEndOverRods : public ::testing::TestWithParam<float> {};

TEST_P(LiftedEndOverRods, NoRopeEndsAStepInARod) {
    const float speed = GetParam();
    SolverSettings settings;
    settings.selfCollision = true;
    settings.lateColliderContacts = true;
    Solver solver(settings);
    const testing::LevelScene scene = testing::BuildLevelScene(solver);
    testing::Run(solver, 50);
    std::vector<glm::vec3> rods;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) rods.push_back(testing::RodPosition(x, y));
    const ActorId rope = scene.ropes[0];
    const glm::vec3 start = scene.handles[0][0];
    const glm::vec3 up{start.x, 0.45f, start.z};
    float deepest = 0.0f;
    int worstStep = -1;
    float t = 0.0f, direction = 1.0f;
    for (int step = 1; step <= 300; ++step) {
        // Up first, then to and fro across the board along x, 1.4 either way.
        t += direction * speed * 0.04f;
        if (std::fabs(t) >= 1.4f) direction = -direction;
        const glm::vec3 target =
            step <= 5 ? glm::mix(start, up, float(step) / 5.0f) : up + glm::vec3(t, 0, 0);
        solver.SetAttachmentTarget(rope, 0, target);
        solver.Step(0.04f);
        const auto x = solver.Positions();
        for (ActorId actor : scene.ropes) {
            const auto particles = solver.ActorParticles(actor);
            const float segment = solver.RestLength(actor) / float(particles.size() - 1);
            for (size_t k = 0; k < particles.size(); ++k) {
                const int32_t i = particles[k];
                if (solver.InvMasses()[size_t(i)] == 0.0f) continue;
                bool ring = false;
                for (size_t q = 0; q < particles.size(); ++q)
                    if (solver.InvMasses()[size_t(particles[q])] == 0.0f &&
                        float(q > k ? q - k : k - q) * segment < testing::kRodRadius + 2.0f * kR)
                        ring = true;
                if (ring) continue;
                const glm::vec3 p = x[size_t(i)];
                for (glm::vec3 base : rods) {
                    if (p.y > testing::kRodTop + testing::kRodRadius) continue;
                    const float depth = testing::kRodRadius + 0.5f * testing::kThickness -
                                        std::hypot(p.x - base.x, p.z - base.z);
                    if (p.y > base.y && depth > deepest) deepest = depth, worstStep = step;
                }
            }
        }
    }
    EXPECT_LT(deepest, 0.25f * testing::kThickness) << "step " << worstStep;
    EXPECT_TRUE(test::AllFinite(solver));
}

INSTANTIATE_TEST_SUITE_P(Speeds, LiftedEndOverRods, ::testing::Values(2.7f, 7.5f));

TEST(Ground, RopesRestOnItWithoutSinking) {
    Solver solver;
    testing::LevelScene scene = testing::BuildLevelScene(solver);
    for (int i = 0; i < 200; ++i) {
        solver.Step(0.04f);
        for (size_t p = 0; p < size_t(solver.ParticleCount()); ++p)
            ASSERT_GE(solver.Positions()[p].y, solver.Radii()[p] - 0.005f)
                << "particle " << p << " step " << i;
    }
}

struct RayCase {
    const char* name;
    glm::vec3 origin, direction;
    float maxDistance;
    uint32_t mask;
    uint64_t expectedId;  // 0: no hit
    glm::vec3 expectedPoint;
};

class RayCasts : public ::testing::TestWithParam<RayCase> {};

// A rod (id 7, layer 8) at the origin, the floor (id 9, layer 11), and an interface blocker (id 5,
// layer 5) standing between the camera side and the rod.
TEST_P(RayCasts, HitTheNearestColliderOnTheMask) {
    const RayCase c = GetParam();
    Solver solver;
    solver.CreateCollider(ColliderSettings::Ground(testing::kBaseLayer, 9));
    solver.CreateCollider(
        ColliderSettings::Capsule({0, 0.033f, 0}, {0, 0.4f, 0}, 0.04f, testing::kRodLayer, 7));
    ColliderSettings blocker =
        ColliderSettings::Capsule({0, 0, 1}, {0, 1, 1}, 0.3f, testing::kInterfaceLayer, 5);
    blocker.collidesWithRopes = false;
    solver.CreateCollider(blocker);

    const std::optional<RayHit> hit = solver.RayCast(c.origin, c.direction, c.maxDistance, c.mask);
    if (c.expectedId == 0) {
        EXPECT_FALSE(hit.has_value()) << c.name;
        return;
    }
    ASSERT_TRUE(hit.has_value()) << c.name;
    EXPECT_EQ(hit->userId, c.expectedId) << c.name;
    EXPECT_NEAR(glm::distance(hit->point, c.expectedPoint), 0.0f, 1e-4f) << c.name;
    EXPECT_NEAR(hit->distance, glm::distance(c.origin, c.expectedPoint), 1e-4f) << c.name;
}

const glm::vec3 kCamera{0.0f, 0.2f, 3.0f};
INSTANTIATE_TEST_SUITE_P(
    Layers, RayCasts,
    ::testing::Values(
        // Through the interface blocker to the rod's side facing the camera.
        RayCase{"rod", kCamera, {0, 0, -1}, 50.0f, 256, 7, {0, 0.2f, 0.04f}},
        RayCase{"rod and floor masks take the nearer",
                kCamera,
                {0, 0, -1},
                50.0f,
                256 | 2048,
                7,
                {0, 0.2f, 0.04f}},
        RayCase{"floor only passes the rod",
                kCamera,
                glm::normalize(glm::vec3(0, -0.2f, -3.0f)),
                50.0f,
                2048,
                9,
                {0, 0, 0}},
        RayCase{"rod top cap from above", {0, 2, 0}, {0, -1, 0}, 50.0f, 256, 7, {0, 0.44f, 0}},
        RayCase{"floor from above", {0.5f, 2, 0.5f}, {0, -1, 0}, 50.0f, 2048, 9, {0.5f, 0, 0.5f}},
        RayCase{"beside the rod", {0.2f, 0.2f, 3}, {0, 0, -1}, 50.0f, 256, 0, {}},
        RayCase{"rod beyond the reach", kCamera, {0, 0, -1}, 2.0f, 256, 0, {}},
        RayCase{"floor behind the ray", {0, 1, 0}, {0, 1, 0}, 50.0f, 2048, 0, {}},
        RayCase{"interface layer only when its bit is set",
                kCamera,
                {0, 0, -1},
                50.0f,
                1u << 5,
                5,
                {0, 0.2f, 1.3f}}),
    [](const ::testing::TestParamInfo<RayCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace tu::physics
