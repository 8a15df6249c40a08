// The per-step contact report and the maps from solver indices to actors.
#include <gtest/gtest.h>

#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/physics/tests/Fixtures.h"

namespace tu::physics {
namespace {

// Equals the thickness that PinnedRope and BuildLevelScene give their ropes. Particle centres 2 *
// kR = 0.06 apart just touch.
constexpr float kR = 0.03f;
// Compared with a gap between surfaces, so centres less than 0.10 apart count.
constexpr float kClose = 0.04f;  // what the tangle check counts as touching

// Two pinned ropes over the ground, with every contact report kept in step order. The listener
// holds `this`, so an instance must stay where it was built.
struct TwoRopes {
    Solver solver;
    ActorId first, second;
    std::vector<std::vector<ParticleContact>> reports;

    TwoRopes(glm::vec3 a0, glm::vec3 a1, glm::vec3 b0, glm::vec3 b1, float lift) {
        solver.CreateCollider(ColliderSettings::Ground(testing::kBaseLayer, 1));
        // 5% longer than the straight line: ends 1.2 apart give a rope of 1.26.
        const float la = glm::distance(a0, a1) * 1.05f, lb = glm::distance(b0, b1) * 1.05f;
        first = solver.CreateRope(test::PinnedRope(a0, a1, la, {0.5f * (a0 + a1)}));
        // Only the middle of the second rope is raised. With a lift of 0.1 it starts at height
        // 0.13 over the first rope's 0.03, so the two begin apart and meet by falling.
        second = solver.CreateRope(test::PinnedRope(b0, b1, lb, {0.5f * (b0 + b1) + glm::vec3(0, lift, 0)}));
        // A span owns nothing, so the contacts are copied to outlive the call. An empty report
        // still adds an entry, which lets the tests compare the number of reports with the number
        // of steps.
        solver.AddContactListener([this](const Solver&, std::span<const ParticleContact> c) {
            reports.emplace_back(c.begin(), c.end());
        });
    }
};

TEST(ContactReport, CrossingRopesTouchAtTheCrossing) {
    TwoRopes s({-0.6f, kR, 0}, {0.6f, kR, 0}, {0, kR, -0.6f}, {0, kR, 0.6f}, 0.1f);
    testing::Run(s.solver, 100);
    ASSERT_EQ(s.reports.size(), 100u);
    int close = 0;
    for (const ParticleContact& c : s.reports.back()) {
        const ActorId a = s.solver.ParticleActor(c.first), b = s.solver.ParticleActor(c.second);
        EXPECT_NE(a, b);  // a rope never reports against itself
        EXPECT_TRUE((a == s.first && b == s.second) || (a == s.second && b == s.first));
        const glm::vec3 p = s.solver.Positions()[size_t(c.first)], q = s.solver.Positions()[size_t(c.second)];
        // The reported distance is the gap between surfaces: centres 0.06 apart give 0. Agreement
        // to 1e-5 requires it to match the positions the step ended with.
        EXPECT_NEAR(c.distance, glm::distance(p, q) - 2 * kR, 1e-5f);
        if (c.distance < kClose) {
            ++close;
            EXPECT_LT(std::hypot(p.x, p.z), 0.2f) << "a close contact away from the crossing";
        }
    }
    // Without this, an empty last report would pass the loop above.
    EXPECT_GT(close, 0);
}

// The centre lines start 0.2 apart, a surface gap of 0.14. Each step must still deliver a report,
// only with no contacts in it.
TEST(ContactReport, ParallelRopesApartReportNothingButTheReportStillComes) {
    TwoRopes s({-0.6f, kR, 0}, {0.6f, kR, 0}, {-0.6f, kR, 0.2f}, {0.6f, kR, 0.2f}, 0.0f);
    testing::Run(s.solver, 50);
    ASSERT_EQ(s.reports.size(), 50u);
    for (const auto& r : s.reports) EXPECT_TRUE(r.empty());
}

TEST(ContactReport, DisabledSolverReportsNothingUntilEnabled) {
    TwoRopes s({-0.6f, kR, 0}, {0.6f, kR, 0}, {0, kR, -0.6f}, {0, kR, 0.6f}, 0.1f);
    testing::Run(s.solver, 50);
    // A copy, so that the exact comparison below is with this moment and not with the live
    // positions.
    const std::vector<glm::vec3> before(s.solver.Positions().begin(), s.solver.Positions().end());
    s.reports.clear();
    s.solver.SetEnabled(false);
    testing::Run(s.solver, 20);
    EXPECT_TRUE(s.reports.empty());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), s.solver.Positions().begin()));
    s.solver.SetEnabled(true);
    s.solver.Step(0.04f);
    // Exactly one report shows that the 20 disabled steps were dropped, not saved up for later.
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_FALSE(s.reports[0].empty());
}

// The tangle check subscribes once per question and unsubscribes from inside the report.
TEST(ContactReport, OneShotListenersMayRemoveThemselvesAndAddOthers) {
    Solver solver;
    solver.CreateRope(test::PinnedRope({-0.3f, 1, 0}, {0.3f, 1, 0}, 0.7f));
    int calls = 0, laterCalls = 0;
    ListenerId self = 0;
    // `self` is captured by reference and read only when a step calls the listener, after the
    // assignment is done. The body goes on using its captures once it has removed itself, so the
    // solver has to keep the callable alive until it returns.
    self = solver.AddContactListener([&](const Solver&, std::span<const ParticleContact>) {
        ++calls;
        solver.RemoveContactListener(self);
        solver.AddContactListener([&](const Solver&, std::span<const ParticleContact>) { ++laterCalls; });
    });
    testing::Run(solver, 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(laterCalls, 2);  // added during step 1, heard steps 2 and 3
}

TEST(ParticleMaps, IndicesFollowEachRopeInOrderAndCompactOnDestroy) {
    Solver solver;
    // The first three patterns are two-end ropes, so each rope here has just attachments 0 and 1.
    testing::LevelScene scene = testing::BuildLevelScene(solver, 3);
    for (ActorId rope : scene.ropes) {
        const std::span<const int32_t> idx = solver.ActorParticles(rope);
        ASSERT_FALSE(idx.empty());
        for (size_t k = 0; k < idx.size(); ++k) {
            EXPECT_EQ(solver.ParticleActor(idx[k]), rope);
            if (k == 0) continue;
            const float gap =
                glm::distance(solver.Positions()[size_t(idx[k])], solver.Positions()[size_t(idx[k - 1])]);
            EXPECT_LT(gap, 2 * kR * 1.05f) << "neighbours along the rope are next to each other";
        }
        // The first attachment pins the first particle, the last the last one.
        EXPECT_EQ(solver.AttachmentParticle(rope, 0), idx.front());
        EXPECT_EQ(solver.AttachmentParticle(rope, solver.AttachmentCount(rope) - 1), idx.back());
    }
    // Taken before the destroy: this rope's particles then move to lower indices, but their
    // positions must stay exactly equal.
    const std::vector<glm::vec3> third = test::ActorPositions(solver, scene.ropes[2]);
    solver.DestroyActor(scene.ropes[0]);
    EXPECT_FALSE(solver.IsValid(scene.ropes[0]));
    EXPECT_TRUE(solver.ActorParticles(scene.ropes[0]).empty());
    // The second rope closes the gap, so its first particle becomes index 0.
    EXPECT_EQ(solver.ActorParticles(scene.ropes[1]).front(), 0);
    EXPECT_EQ(test::ActorPositions(solver, scene.ropes[2]), third);
    EXPECT_EQ(size_t(solver.ParticleCount()),
              solver.ActorParticles(scene.ropes[1]).size() + solver.ActorParticles(scene.ropes[2]).size());
    // A new rope reuses the slot but not the id.
    const ActorId again = solver.CreateRope(test::PinnedRope({0, 1, 0}, {0.3f, 1, 0}, 0.4f));
    EXPECT_NE(again, scene.ropes[0]);
    EXPECT_FALSE(solver.IsValid(scene.ropes[0]));
    testing::Run(solver, 20);
    EXPECT_TRUE(test::AllFinite(solver));
    // ParticleCount() is one past the last index, and must map to the empty id.
    EXPECT_EQ(solver.ParticleActor(solver.ParticleCount()), ActorId{});
}

}  // namespace
}  // namespace tu::physics
