// Rope solver benchmarks: the heaviest shipped level against the step budget, scaling with the rope
// count on a generated scene, and Bullet's soft-body ropes at the same particle count and iteration
// count, timed side by side.
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/physics/testing/ShippedLevel.h"

namespace {

using namespace tu::physics;
constexpr float kStep = 0.04f;
constexpr int kSettleSteps = 250;

struct Level {
    std::unique_ptr<Solver> solver;
    testing::LevelScene scene;
};

// The game's full iterations by default: 60 at 1.5 and 30 at 2, one substep.
Level SettledLevel(int ropes, const SolverSettings& settings = {}, float bendStiffness = 0.0f) {
    Level level{std::make_unique<Solver>(settings), {}};
    level.scene = testing::BuildLevelScene(*level.solver, ropes, bendStiffness);
    testing::Run(*level.solver, kSettleSteps);
    return level;
}

// The shipped level with the most particles, as stored (its tangle settled by the level tool), stepped
// a little so the benchmark starts from the state play starts from.
struct Shipped {
    std::unique_ptr<Solver> solver;
    testing::ShippedLevel level;
};

Shipped ShippedLevel(const SolverSettings& settings = testing::GameSettings()) {
    Shipped s{std::make_unique<Solver>(settings), {}};
    // TWISTUP_LEVELS overrides the shipped folder, to measure a level set while it is being rebuilt.
    static const auto file = testing::HeaviestLevelFile(
        std::getenv("TWISTUP_LEVELS") ? std::getenv("TWISTUP_LEVELS") : TWISTUP_LEVELS_DIR);
    if (!file.empty()) s.level = testing::LoadShippedLevel(*s.solver, file);
    testing::Run(*s.solver, 25);
    return s;
}

void Counters(benchmark::State& state, const Solver& solver) {
    state.counters["particles"] = double(solver.ParticleCount());
    state.counters["contacts"] = double(solver.Contacts().size());
}

bool Loaded(benchmark::State& state, const Shipped& s) {
    if (!s.level.name.empty()) return true;
    state.SkipWithError("no shipped level found");
    return false;
}

// Budget: median <= 0.25 ms on the heaviest shipped level, self-collision on, full iterations.
void BM_LevelStep(benchmark::State& state) {
    SolverSettings settings = testing::GameSettings();
    settings.distanceSolve = DistanceSolve(state.range(0));
    Shipped s = ShippedLevel(settings);
    if (!Loaded(state, s)) return;
    for (auto _ : state) s.solver->Step(kStep);
    Counters(state, *s.solver);
    state.SetLabel(s.level.name + (state.range(0) == int(DistanceSolve::Chain) ? " chain" : " sequential"));
}
BENCHMARK(BM_LevelStep)
    ->Arg(int(DistanceSolve::Sequential))
    ->Arg(int(DistanceSolve::Chain))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The first rope's first end lifted and dragged to and fro across the level at 2 units per second
// while the others rest: contacts come and go and the dragged rope pushes the ones it crosses.
// Argument 1: with the late collider contacts on (what re-testing the particles half-way costs).
void BM_LevelStepDragging(benchmark::State& state) {
    SolverSettings settings = testing::GameSettings();
    settings.lateColliderContacts = state.range(0) != 0;
    Shipped s = ShippedLevel(settings);
    if (!Loaded(state, s)) return;
    const ActorId rope = s.level.ropes[0];
    const glm::vec3 start = s.level.handles[0][0] + glm::vec3(0.0f, 0.3f, 0.0f);
    float x = 0.0f, direction = 1.0f;
    for (auto _ : state) {
        x += direction * 2.0f * kStep;
        if (x > 1.4f || x < 0.0f) direction = -direction;
        s.solver->SetAttachmentTarget(rope, 0, start + glm::vec3(x, 0.0f, 0.3f * x));
        s.solver->Step(kStep);
    }
    Counters(state, *s.solver);
    state.SetLabel(s.level.name);
}
BENCHMARK(BM_LevelStepDragging)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Every rope with bending stiffness 0.5: the price of the optional bending pass.
void BM_LevelStepBending(benchmark::State& state) {
    Level level = SettledLevel(9, SolverSettings{}, 0.5f);
    for (auto _ : state) level.solver->Step(kStep);
    Counters(state, *level.solver);
}
BENCHMARK(BM_LevelStepBending)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Substeps against iterations at the same total work: (substeps, distance, collision iterations per
// substep). Quality counters of the settled level: the most stretched rope (current / rest - 1) and the
// deepest rope-rope overlap in the contact report, in units of the rope thickness.
void BM_Substeps(benchmark::State& state) {
    SolverSettings settings = testing::GameSettings();
    settings.substeps = int(state.range(0));
    settings.distanceIterations = int(state.range(1));
    settings.collisionIterations = int(state.range(2));
    Shipped s = ShippedLevel(settings);
    if (!Loaded(state, s)) return;
    testing::Run(*s.solver, kSettleSteps);
    for (auto _ : state) s.solver->Step(kStep);
    float stretch = 0.0f, overlap = 0.0f;
    for (ActorId rope : s.level.ropes)
        stretch = std::max(stretch, s.solver->CurrentLength(rope) / s.solver->RestLength(rope) - 1.0f);
    for (const ParticleContact& c : s.solver->Contacts()) overlap = std::max(overlap, -c.distance);
    Counters(state, *s.solver);
    state.counters["stretch"] = double(stretch);
    state.counters["overlap_per_thickness"] = double(overlap / s.solver->Radii()[0]);
}
BENCHMARK(BM_Substeps)
    ->Args({1, 60, 30})
    ->Args({2, 30, 15})
    ->Args({3, 20, 10})
    ->Args({4, 15, 8})
    ->Args({2, 60, 30})
    ->Unit(benchmark::kMicrosecond);

void BM_Scaling(benchmark::State& state) {
    Level level = SettledLevel(int(state.range(0)));
    for (auto _ : state) level.solver->Step(kStep);
    Counters(state, *level.solver);
    state.counters["ropes"] = double(state.range(0));
}
BENCHMARK(BM_Scaling)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

// The same ropes as Bullet soft bodies: one node per particle, one link per segment, pinned nodes at
// zero mass, the rods as static capsules and the floor as a static box (a static plane would send
// Bullet's soft bodies through its slower concave-shape path). Bullet's position iterations solve its
// links and its rigid contacts together, so they get the larger of our two counts. Bullet ropes do not
// collide with each other or themselves; ours do both.
class BulletLevel {
public:
    BulletLevel(const Solver& solver, const testing::ShippedLevel& level) {
        mConfig = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
        mDispatcher = std::make_unique<btCollisionDispatcher>(mConfig.get());
        mBroadphase = std::make_unique<btDbvtBroadphase>();
        mConstraintSolver = std::make_unique<btSequentialImpulseConstraintSolver>();
        mWorld = std::make_unique<btSoftRigidDynamicsWorld>(mDispatcher.get(), mBroadphase.get(),
                                                            mConstraintSolver.get(), mConfig.get());
        mWorld->setGravity(btVector3(0, -9.81f, 0));
        btSoftBodyWorldInfo& info = mWorld->getWorldInfo();
        info.m_gravity = btVector3(0, -9.81f, 0);
        info.m_broadphase = mBroadphase.get();
        info.m_dispatcher = mDispatcher.get();
        info.m_sparsesdf.Initialize();

        mShapes.push_back(std::make_unique<btBoxShape>(btVector3(5, 0.5f, 5)));
        AddStatic(mShapes.back().get(), btVector3(0, -0.5f, 0));
        for (const glm::vec3& base : level.rodBases) {
            const float height = level.rodLength;
            mShapes.push_back(std::make_unique<btCapsuleShape>(level.rodRadius, height));
            AddStatic(mShapes.back().get(), btVector3(base.x, base.y + 0.5f * height, base.z));
        }

        const int iterations =
            std::max(solver.Settings().distanceIterations, solver.Settings().collisionIterations);
        for (ActorId rope : level.ropes) {
            std::vector<btVector3> x;
            std::vector<btScalar> m;
            for (int32_t i : solver.ActorParticles(rope)) {
                const glm::vec3 p = solver.Positions()[size_t(i)];
                x.emplace_back(p.x, p.y, p.z);
                m.push_back(solver.InvMasses()[size_t(i)] > 0.0f ? 1.0f / solver.InvMasses()[size_t(i)]
                                                                 : 0.0f);
            }
            auto* body = new btSoftBody(&info, int(x.size()), x.data(), m.data());
            for (int i = 0; i + 1 < int(x.size()); ++i) body->appendLink(i, i + 1);
            body->m_cfg.piterations = iterations;
            body->m_cfg.kDP = solver.Settings().damping * kStep;
            body->m_cfg.kDF = solver.Settings().particleFriction;
            body->getCollisionShape()->setMargin(solver.Radii()[size_t(solver.ActorParticles(rope)[0])]);
            mWorld->addSoftBody(body);
            mBodies.push_back(body);
            mNodes += int(x.size());
        }
    }
    ~BulletLevel() {
        for (btSoftBody* b : mBodies) {
            mWorld->removeSoftBody(b);
            delete b;
        }
        for (auto& r : mStatics) mWorld->removeRigidBody(r.get());
    }
    void Step() { mWorld->stepSimulation(kStep, 1, kStep); }
    int Nodes() const { return mNodes; }

private:
    void AddStatic(btCollisionShape* shape, btVector3 origin) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(origin);
        mMotion.push_back(std::make_unique<btDefaultMotionState>(t));
        btRigidBody::btRigidBodyConstructionInfo ci(0, mMotion.back().get(), shape);
        ci.m_friction = 0.5f;
        mStatics.push_back(std::make_unique<btRigidBody>(ci));
        mWorld->addRigidBody(mStatics.back().get());
    }
    std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> mConfig;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btDbvtBroadphase> mBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> mConstraintSolver;
    std::unique_ptr<btSoftRigidDynamicsWorld> mWorld;
    std::vector<std::unique_ptr<btCollisionShape>> mShapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> mMotion;
    std::vector<std::unique_ptr<btRigidBody>> mStatics;
    std::vector<btSoftBody*> mBodies;
    int mNodes = 0;
};

void BM_BulletLevelStep(benchmark::State& state) {
    Shipped s = ShippedLevel();
    if (!Loaded(state, s)) return;
    BulletLevel bullet(*s.solver, s.level);
    for (int i = 0; i < 25; ++i) bullet.Step();
    for (auto _ : state) bullet.Step();
    state.counters["particles"] = bullet.Nodes();
    state.SetLabel(s.level.name);
}
BENCHMARK(BM_BulletLevelStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Both solvers stepped alternately in one loop, so machine noise hits both alike; reports ours / Bullet.
// Budget: <= 0.25.
void BM_OursOverBullet(benchmark::State& state) {
    Shipped s = ShippedLevel();
    if (!Loaded(state, s)) return;
    BulletLevel bullet(*s.solver, s.level);
    for (int i = 0; i < 25; ++i) bullet.Step();
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.solver->Step(kStep);
        const auto t1 = Clock::now();
        bullet.Step();
        const auto t2 = Clock::now();
        ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double o = median(ours), b = median(theirs);
    state.counters["ours_us"] = o;
    state.counters["bullet_us"] = b;
    state.counters["ours_over_bullet"] = o / b;
    state.SetLabel(s.level.name);
}
BENCHMARK(BM_OursOverBullet)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
