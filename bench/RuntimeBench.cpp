// The runtime's per-frame costs: component updates and stepwise tasks.
#include <benchmark/benchmark.h>

#include "platform/runtime/Engine.h"
#include "platform/tasks/TaskScheduler.h"

namespace {

class Idle : public tu::Component {
    TU_COMPONENT(Idle)
protected:
    void Update() override {}
};

// Budget: 1,000 active components with an empty update cost at most 50 µs a frame.
void BM_ThousandEmptyUpdates(benchmark::State& state) {
    tu::Engine engine;
    for (int i = 0; i < 1000; ++i) engine.scene().CreateObject("o").AddComponent<Idle>();
    engine.scene().RunUpdate();  // starts
    for (auto _ : state) engine.scene().RunUpdate();
    state.counters["per_component_ns"] =
        benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThousandEmptyUpdates)->Unit(benchmark::kMicrosecond);

// A whole frame of the loop with the same 1,000 components (no physics step due).
void BM_FrameWithThousandComponents(benchmark::State& state) {
    tu::Engine engine;
    for (int i = 0; i < 1000; ++i) engine.scene().CreateObject("o").AddComponent<Idle>();
    for (auto _ : state) engine.Frame(0.001);
}
BENCHMARK(BM_FrameWithThousandComponents)->Unit(benchmark::kMicrosecond);

tu::Task OneFrame() {
    co_await tu::NextFrame();
}

// Budget: starting and finishing 10,000 one-frame tasks takes at most 5 ms.
void BM_TenThousandOneFrameTasks(benchmark::State& state) {
    tu::Engine engine;
    Idle& host = engine.scene().CreateObject("host").AddComponent<Idle>();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) engine.tasks().Start(host, OneFrame());
        engine.Frame(1.0 / 60);
        if (engine.tasks().runningCount() != 0) state.SkipWithError("tasks still running");
    }
}
BENCHMARK(BM_TenThousandOneFrameTasks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
