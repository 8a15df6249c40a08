// What the player's preferences cost. BM_PreferenceStoreWrite: the whole save as the writer thread does
// it (serialize, write, fsync, rename, fsync of the folder), handed over and waited for; budget 2 ms
// for 100 keys. BM_CoinChangeWithALargeSave: the main thread's share of a change; budget 0.5 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Budget.h"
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
        store.WaitIdle();
    }
    std::vector<double> ms;
    for (auto _ : state) {
        store.SetInt("LastLevel", ++i);  // one change, so the frame has something to write
        auto t0 = std::chrono::steady_clock::now();
        store.EndFrame();
        store.WaitIdle();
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
    // The write runs on the store's writer thread now, so this is the disk's pace, not a frame's:
    // reported against the old 2 ms, not failed on it (the main thread's share is the next benchmark).
    state.counters["over_2ms_budget"] = state.range(0) == 100 && median > kWriteBudgetMs;
}
BENCHMARK(BM_PreferenceStoreWrite)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The CPU part alone, without the disk.
void BM_PreferenceStoreSerialize(benchmark::State& state) {
    tu::PreferenceStore store;
    Fill(store, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(store.Serialize());
}
BENCHMARK(BM_PreferenceStoreSerialize)->Arg(100)->Unit(benchmark::kMicrosecond);

// What a coin change costs the main thread with a large save (1 MB: a thousand values of a kilobyte):
// the change and the end of the frame, which hands a snapshot to the writer thread. The write itself
// runs on that thread and is waited for outside the timing, as the next frames would be.
constexpr double kCoinChangeBudgetMs = 0.5;

void BM_CoinChangeWithALargeSave(benchmark::State& state) {
    TempDir dir;
    tu::PreferenceStore store(dir.path);
    const int keys = int(state.range(0)) / 1024;
    for (int i = 0; i < keys; ++i)
        store.SetString("OWNED_LIST" + std::to_string(i), std::string(1000, 'a' + i % 26));
    store.SetFloat("COIN", 0.0f);
    store.EndFrame();
    store.WaitIdle();
    std::vector<double> ms;
    float coins = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        store.SetFloat("COIN", coins += 5.0f);
        store.EndFrame();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
        state.PauseTiming();
        store.WaitIdle();
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["main_thread_median_ms"] = median;
    state.counters["main_thread_p99_ms"] = ms.empty() ? 0.0 : ms[ms.size() * 99 / 100];
    std::error_code ec;
    state.counters["file_bytes"] = double(fs::file_size(store.Path(), ec));
    bench::Budget(state, state.iterations() >= 50 && median > kCoinChangeBudgetMs,
                  "a coin change costs the main thread more than 0.5 ms");
}
BENCHMARK(BM_CoinChangeWithALargeSave)
    ->Arg(1 << 20)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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

TWISTUP_BENCHMARK_MAIN()
