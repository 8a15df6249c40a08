// Long run of a settled level: nothing drifts, explodes or sinks.
#include <gtest/gtest.h>

#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/physics/tests/Fixtures.h"

namespace tu::physics {
namespace {

TEST(Soak, NineRopesStaySettledForTenThousandSteps) {
    Solver solver;
    testing::BuildLevelScene(solver);
    testing::Run(solver, 250);
    // Energy after 250 steps, 10 simulated seconds, is the baseline for the final bound.
    const double settled = testing::KineticEnergy(solver);
    double highest = 0.0;
    for (int step = 0; step < 10000; ++step) {
        solver.Step(0.04f);
        const double e = testing::KineticEnergy(solver);
        // std::max keeps its first argument when the second is NaN, so without this check a NaN
        // energy would slip past the final bound.
        ASSERT_TRUE(std::isfinite(e)) << "step " << step;
        highest = std::max(highest, e);
        for (glm::vec3 p : solver.Positions()) ASSERT_GT(p.y, 0.0f) << "step " << step;
    }
    // The floor matters for a very calm scene: a baseline of 1e-5 would otherwise allow only 1e-4.
    EXPECT_LT(highest, std::max(10.0 * settled, 1e-3)) << "settled at " << settled;
}

}  // namespace
}  // namespace tu::physics
