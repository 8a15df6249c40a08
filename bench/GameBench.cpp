// The whole game's budgets on the largest shipped level: building it from its snapshot, one frame of game
// logic while it is played (no rendering), and start-up to the first interactive frame without network.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "app/GameApp.h"
#include "bench/Budget.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeSolver.h"
#include "replay/StateHash.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The shipped level with the most particles, copied alone into a fresh assets folder as the first level.
struct LargestLevel {
    fs::path root;
    std::string name;
    size_t particles = 0;

    LargestLevel() {
        root = fs::temp_directory_path() / ("twistup-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "levels");
        json best;
        for (const auto& e : fs::directory_iterator(fs::path(TWISTUP_ASSETS_DIR) / "levels")) {
            if (e.path().extension() != ".json" || e.path().filename() == "recipes.json") continue;
            std::ifstream in(e.path());
            json j = json::parse(in, nullptr, false);
            if (!j.is_object() || !j.contains("Ropes")) continue;
            // Most stored particles; levels that lay their ropes out from blueprints count by their ends.
            size_t n = 0;
            for (const json& r : j["Ropes"])
                n += r["RopeSolverData"]["Positions"].size() + 1000 * r["RopeHandlePositions"].size();
            if (n >= particles) {
                particles = n;
                best = j;
                name = e.path().stem().string();
            }
        }
        if (best.is_object()) {
            best["GameModeInfo"]["LevelID_Index"] = 0;
            best["GameModeInfo"]["Mode"] = 0;
            std::ofstream(root / "assets" / "levels" / (name + ".json")) << best.dump();
        }
    }
    ~LargestLevel() { fs::remove_all(root); }

    GameAppOptions Options(const std::string& profile) const {
        GameAppOptions o;
        o.profileDir = root / profile;
        o.assetsDir = root / "assets";
        o.configDir = root / "config";
        return o;
    }
};

const LargestLevel& Level() {
    static LargestLevel level;
    return level;
}

void Quiet() {
    tu::Log::SetLevel(tu::LogLevel::Error);
}

bool Playing(const GameApp& app) {
    return app.gameLoaded() && app.game().levelManager->LevelCreated() && app.game().stateMachine &&
           app.game().stateMachine->currentState() == app.game().stateMachine->SelectState.get();
}

// Budget: one frame of game logic (input, physics steps that fall due, updates, tasks, tweens) ≤ 1 ms.
void BM_GameFrame(benchmark::State& state) {
    Quiet();
    GameApp app(Level().Options("frame"));
    for (int i = 0; i < 120 && !Playing(app); ++i) app.engine().Frame(1.0 / 60);
    if (!Playing(app)) {
        state.SkipWithError("the level did not start");
        return;
    }
    for (auto _ : state) app.engine().Frame(1.0 / 60);
    state.counters["ropes"] = double(app.game().levelManager->Ropes.size());
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

// The same while a rope end is held up over its rod: the solver steps every 0.04 s and the play state
// follows the finger, the busiest the game logic gets.
void BM_GameFrameWithALiftedEnd(benchmark::State& state) {
    Quiet();
    GameApp app(Level().Options("lifted"));
    tu::Automation automation;
    app.RegisterAutomation(automation);
    for (int i = 0; i < 120 && !Playing(app); ++i) app.engine().Frame(1.0 / 60);
    json tap = json::parse(automation.HandleLine(R"({"cmd": "tap_rod", "rod": 0})"));
    for (int i = 0; i < 60; ++i) app.engine().Frame(1.0 / 60);
    if (!tap.value("ok", false)) {
        state.SkipWithError("could not tap the first rod");
        return;
    }
    for (auto _ : state) app.engine().Frame(1.0 / 60);
    state.counters["particles"] = double(app.game().solver->solver().ParticleCount());
}
BENCHMARK(BM_GameFrameWithALiftedEnd)->Unit(benchmark::kMicrosecond);

// One physics step of the same level inside the game: the solver component's step with every rope.
void BM_GamePhysicsStep(benchmark::State& state) {
    Quiet();
    GameApp app(Level().Options("step"));
    for (int i = 0; i < 120 && !Playing(app); ++i) app.engine().Frame(1.0 / 60);
    if (!Playing(app)) {
        state.SkipWithError("the level did not start");
        return;
    }
    tu::physics::Solver& solver = app.game().solver->solver();
    for (auto _ : state) solver.Step(0.04f);
    state.counters["particles"] = double(solver.ParticleCount());
}
BENCHMARK(BM_GamePhysicsStep)->Unit(benchmark::kMicrosecond);

// Budget: building a level from its snapshot ≤ 5 ms (taking the old one down included).
void BM_BuildLevelFromSnapshot(benchmark::State& state) {
    Quiet();
    GameApp app(Level().Options("build"));
    for (int i = 0; i < 120 && !Playing(app); ++i) app.engine().Frame(1.0 / 60);
    if (!Playing(app)) {
        state.SkipWithError("the level did not start");
        return;
    }
    LevelManager& levels = *app.game().levelManager;
    for (auto _ : state) {
        levels.GameOver(true);
        app.engine().scene().EndOfFrame();
        levels.CreateCurrentLevel(0);
    }
}
BENCHMARK(BM_BuildLevelFromSnapshot)->Unit(benchmark::kMillisecond);

// Budget: start-up to the first interactive frame without network ≤ 500 ms (headless: no GL set-up).
void BM_StartUpToFirstInteractiveFrame(benchmark::State& state) {
    Quiet();
    int run = 0;
    for (auto _ : state) {
        GameApp app(Level().Options("start" + std::to_string(run++)));
        int frames = 0;
        while (!Playing(app) && frames < 600) {
            app.engine().Frame(1.0 / 60);
            ++frames;
        }
        if (!Playing(app)) state.SkipWithError("the level did not start");
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_StartUpToFirstInteractiveFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with every shipped level, as an installed game starts: every level file's head is read at
// start-up, so this is where the size and form of the level files shows. Budget: 500 ms.
void BM_StartUpWithTheShippedLevels(benchmark::State& state) {
    Quiet();
    int run = 0;
    double worst = 0;
    for (auto _ : state) {
        GameAppOptions o = Level().Options("shipped" + std::to_string(run++));
        o.assetsDir = TWISTUP_ASSETS_DIR;
        const auto start = std::chrono::steady_clock::now();
        GameApp app(o);
        int frames = 0;
        while (!Playing(app) && frames < 600) {
            app.engine().Frame(1.0 / 60);
            ++frames;
        }
        worst = std::max(
            worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!Playing(app)) state.SkipWithError("the first level did not start");
        state.counters["frames"] = frames;
    }
    state.counters["worst_ms"] = worst;
    bench::Budget(state, worst > 500, "start-up with the shipped levels over 500 ms");
}
BENCHMARK(BM_StartUpWithTheShippedLevels)->Unit(benchmark::kMillisecond)->Iterations(5);

// What recording a replay adds to each frame: the state hash of the largest level (slots, tangles
// and every particle position), cut short for the frame and kept in full as the final state, as the
// recorder does at every frame's end. The counter is the replay's size for a minute of that level.
void BM_ReplayRecordingPerFrame(benchmark::State& state) {
    Quiet();
    GameApp app(Level().Options("replay"));
    for (int i = 0; i < 120 && !Playing(app); ++i) app.engine().Frame(1.0 / 60);
    if (!Playing(app)) {
        state.SkipWithError("the level did not start");
        return;
    }
    for (auto _ : state) {
        replay::LevelDigest d = replay::DigestLevel();
        benchmark::DoNotOptimize(d.Short());
        benchmark::DoNotOptimize(d.Full());
    }
    std::string error;
    const fs::path out = Level().root / "minute.json";
    for (int i = 0; i < 3600; ++i) app.engine().Frame(1.0 / 60);
    if (app.SaveReplay(out, &error)) state.counters["bytes_per_minute"] = double(fs::file_size(out));
}
BENCHMARK(BM_ReplayRecordingPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

TWISTUP_BENCHMARK_MAIN();
