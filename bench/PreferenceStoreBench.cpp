// What the frame loop pays when the player's preferences change: the whole file is rewritten atomically
// (serialize, write, fsync, rename, fsync of the folder). Budget: 2 ms for a store of 100 keys.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/PreferenceStore.h"

namespace {
namespace fs = std::filesystem;

constexpr double kWriteBudgetMs = 2.0;

// Roughly the shape of a long-played profile: mostly int flags and counters, the coin balance, owned lists.
void Fill(tu::PreferenceStore& s, int keys) {
    for (int i = 0; i < keys; ++i) {
        switch (i % 10) {
            case 0:
                s.SetFloat("COIN" + std::to_string(i), 12345.0f + float(i));
                break;
            case 1:
            case 2:
                s.SetString("LIST" + std::to_string(i), R"({"ropeList":[0,12,15,22,31,40,47,52,66,71]})");
                break;
            default:
                s.SetInt("ChallengePassed" + std::to_string(i * 10), i);
                break;
        }
    }
}

struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void BM_PreferenceStoreWrite(benchmark::State& state) {
    TempDir dir;
    tu::PreferenceStore store(dir.path);
    Fill(store, int(state.range(0)));
    // The very first write also creates the file; the frame loop pays that once, not per frame.
    int i = 0;
    for (int warm = 0; warm < 3; ++warm) {
        store.SetInt("LastLevel", ++i);
        store.EndFrame();
    }
    std::vector<double> ms;
    for (auto _ : state) {
        store.SetInt("LastLevel", ++i);  // one change, so the frame has something to write
        auto t0 = std::chrono::steady_clock::now();
        store.EndFrame();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    if (store.HasUnsavedChanges()) state.SkipWithError("the store did not write");
    std::sort(ms.begin(), ms.end());
    const double median = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = ms.empty() ? 0.0 : ms[ms.size() * 95 / 100];
    state.counters["file_bytes"] = double(fs::file_size(store.Path()));
    // Judged on real runs only, not on the library's few-iteration probe.
    if (state.range(0) == 100 && state.iterations() >= 50 && median > kWriteBudgetMs)
        state.SkipWithError("median over the 2 ms write budget");
}
BENCHMARK(BM_PreferenceStoreWrite)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The CPU part alone, without the disk.
void BM_PreferenceStoreSerialize(benchmark::State& state) {
    tu::PreferenceStore store;
    Fill(store, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(store.Serialize());
}
BENCHMARK(BM_PreferenceStoreSerialize)->Arg(100)->Unit(benchmark::kMicrosecond);

// Start-up cost of reading the profile.
void BM_PreferenceStoreLoad(benchmark::State& state) {
    TempDir dir;
    {
        tu::PreferenceStore store(dir.path);
        Fill(store, int(state.range(0)));
    }
    for (auto _ : state) {
        tu::PreferenceStore store(dir.path);
        benchmark::DoNotOptimize(store.Size());
    }
}
BENCHMARK(BM_PreferenceStoreLoad)->Arg(100)->Unit(benchmark::kMicrosecond);

// Game code reads preferences directly, never caching them, so a read must stay trivially cheap.
void BM_PreferenceStoreGetSet(benchmark::State& state) {
    tu::PreferenceStore store;
    Fill(store, 100);
    int i = 0;
    for (auto _ : state) {
        store.SetInt("ChallengePassed30", ++i);
        benchmark::DoNotOptimize(store.GetInt("ChallengePassed30"));
        benchmark::DoNotOptimize(store.GetFloat("COIN0"));
    }
}
BENCHMARK(BM_PreferenceStoreGetSet);

}  // namespace

BENCHMARK_MAIN();
