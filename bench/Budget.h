#pragma once
// Budgets in benchmarks are reported, never skipped with SkipWithError. Google Benchmark 1.7.1 (Debian's)
// dereferences a null statistics pointer when it aggregates repetitions whose first run was skipped and
// a later one was not: a segmentation fault at the end of the run, intermittent because whether a run is
// over budget depends on the machine's load. A run over budget is marked in its counters and on standard
// error, and the process exits with status 1 once every benchmark has run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline bool& AnyOverBudget() {
    static bool over = false;
    return over;
}

// TWISTUP_BENCH_FORCE_OVER_BUDGET=1 makes the first check of the run fail, for the test of this very rule.
inline void Budget(benchmark::State& state, bool over, const char* what) {
    static bool forced = std::getenv("TWISTUP_BENCH_FORCE_OVER_BUDGET") != nullptr;
    if (forced) {
        over = true;
        forced = false;
    }
    state.counters["over_budget"] = over ? 1 : 0;
    if (!over) return;
    AnyOverBudget() = true;
    std::fprintf(stderr, "over budget: %s\n", what);
}

}  // namespace bench

#define TWISTUP_BENCHMARK_MAIN()                                            \
    int main(int argc, char** argv) {                                       \
        ::benchmark::Initialize(&argc, argv);                               \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 2; \
        ::benchmark::RunSpecifiedBenchmarks();                              \
        ::benchmark::Shutdown();                                            \
        return ::bench::AnyOverBudget() ? 1 : 0;                            \
    }
