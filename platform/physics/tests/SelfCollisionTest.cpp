// A rope against itself: doubled strands stay two strands, and the contact report never names them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/physics/tests/Fixtures.h"

namespace tu::physics {
namespace {

constexpr float kR = 0.025f;  // the game's rope radius; particles one diameter apart

// Smallest centre distance, in radii, between two particles of the rope that are not neighbours along it.
float ClosestNonNeighbours(const Solver& s, ActorId rope) {
    const std::vector<glm::vec3> p = test::ActorPositions(s, rope);
    float best = 1e30f;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 2; j < p.size(); ++j) best = std::min(best, glm::distance(p[i], p[j]));
    return best / kR;
}

// A rope pinned at both ends near x = -0.5, laid out along the floor to x = 0.5, folded back up and
// laid over itself: without self-collision the upper strand falls into the lower and both merge.
struct Fold {
    Solver solver;
    ActorId rope;
    glm::vec3 upperEnd{-0.5f, 3.0f * kR, 0.0f};

    Fold() {
        SolverSettings settings;
        settings.selfCollision = true;
        solver.SetSettings(settings);
        solver.CreateCollider(ColliderSettings::Ground(testing::kBaseLayer, 1));
        RopeSettings r;
        r.blueprint.thickness = kR;
        r.blueprint.path = {
            {-0.5f, kR, 0.0f}, {0.5f, kR, 0.0f}, {0.55f, 2.0f * kR, 0.0f}, {0.5f, 3.0f * kR, 0.0f}, upperEnd};
        r.blueprint.restLength = PathLength(r.blueprint.path);
        r.attachments = {{0}, {4}};
        rope = solver.CreateRope(r);
    }
};

TEST(SelfCollision, AFoldedRopeKeepsItsStrandsApartSettledAndWhileAnEndIsDraggedAcross) {
    Fold fold;
    float settled = 1e30f;
    for (int step = 0; step < 2000; ++step) {
        fold.solver.Step(0.04f);
        settled = std::min(settled, ClosestNonNeighbours(fold.solver, fold.rope));
    }
    EXPECT_GE(settled, 1.8f);
    // Still doubled: the two halves are side by side or stacked, not merged into one strand.
    EXPECT_GE(ClosestNonNeighbours(fold.solver, fold.rope), 1.8f);

    // The upper end dragged across the fold, to and fro at 1 unit per second, 0.2 either side.
    float dragged = 1e30f;
    float z = 0.0f, direction = 1.0f;
    for (int step = 0; step < 2000; ++step) {
        z += direction * 0.04f;
        if (std::fabs(z) >= 0.2f) direction = -direction;
        fold.solver.SetAttachmentTarget(fold.rope, 1, fold.upperEnd + glm::vec3(0.0f, 0.0f, z));
        fold.solver.Step(0.04f);
        dragged = std::min(dragged, ClosestNonNeighbours(fold.solver, fold.rope));
    }
    EXPECT_GE(dragged, 1.8f);
    EXPECT_TRUE(test::AllFinite(fold.solver));
    // Touching itself all along, yet the report holds no pair of its own particles.
    EXPECT_TRUE(fold.solver.Contacts().empty());
}

TEST(SelfCollision, OffLetsTheStrandsMerge) {
    Fold fold;
    SolverSettings settings = fold.solver.Settings();
    settings.selfCollision = false;
    fold.solver.SetSettings(settings);
    testing::Run(fold.solver, 500);
    EXPECT_LT(ClosestNonNeighbours(fold.solver, fold.rope), 1.0f);
}

}  // namespace
}  // namespace tu::physics
