// Analytics budgets: queuing one report on the main thread, and a burst of 10,000 reports reaching a
// local service while every frame of delivery work stays under 16 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "analytics/Pangolin.h"
#include "analytics/PangolinCore.h"
#include "analytics/tests/ReportServer.h"
#include "platform/net/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path FreshProfile(const char* name) {
    auto p = std::filesystem::temp_directory_path() /
             (std::string("tu_bench_") + name + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    return p;
}

pangolin::PangolinCoreSettings Settings(const std::filesystem::path& profile, std::string host) {
    pangolin::PangolinCoreSettings s;
    s.profileDir = profile;
    s.host = std::move(host);
    s.gameId = "bench-game";
    s.gameSecret = "bench-secret";
    s.device = pangolin::DeviceInfo::FromSystem("1.0.0", "1");
    return s;
}

// What the game does for a won level: a three-parameter report through the static facade.
void BM_QueueOneReport(benchmark::State& state) {
    pangolin::PangolinCore::debugLog = false;
    auto profile = FreshProfile("queue");
    pangolin::SystemPangolinClock clock;
    tu::net::HttpClient http;
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        auto core = std::make_unique<pangolin::PangolinCore>(Settings(profile, ""), clock, http);
        state.ResumeTiming();
        for (int i = 0; i < kBatch; ++i)
            pangolin::Pangolin::LevelCompleted(i, pangolin::Params::New()
                                                      .Set("LevelID", "Level_12")
                                                      .Set("handle_moved", i)
                                                      .Set("complete_time", 12.0));
        state.PauseTiming();
        core.reset();
        state.ResumeTiming();
    }
    state.counters["per_report"] = benchmark::Counter(
        double(state.iterations()) * kBatch, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(profile);
}
BENCHMARK(BM_QueueOneReport)->Unit(benchmark::kMillisecond);

// 10,000 reports queued in one frame, then frames at 60 Hz (delivery work timed, the rest of the
// frame slept) until the local service has every one.
void BM_BurstReachesLocalService(benchmark::State& state) {
    pangolin::PangolinCore::debugLog = false;
    constexpr int kReports = 10000;
    double worstFrameMs = 0, queueFrameMs = 0, totalSeconds = 0;
    int frames = 0;
    for (auto _ : state) {
        auto profile = FreshProfile("burst");
        pangolin::testing::ReportServer server("bench-game", "bench-secret");
        pangolin::SystemPangolinClock clock;
        tu::net::HttpClient http;
        pangolin::PangolinCore core(Settings(profile, server.Url()), clock, http);
        auto frame = [&] {
            auto t0 = Clock::now();
            clock.Frame();
            http.Deliver();
            core.Update();
            return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        };
        core.Init(false, true);
        while (!core.SdkIsReady()) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        while (core.NewCount() + core.InFlightCount() > 0) frame();

        auto start = Clock::now();
        auto t0 = Clock::now();
        for (int i = 0; i < kReports; ++i) core.CustomEvent("burst", i, nullptr);
        queueFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() + frame();
        worstFrameMs = 0;
        frames = 1;
        while (server.Unique(pangolin::PangolinCore::kEventPath) < size_t(kReports) + 2) {
            auto frameStart = Clock::now();
            worstFrameMs = std::max(worstFrameMs, frame());
            ++frames;
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
            if (Clock::now() - start > std::chrono::seconds(30)) {
                state.SkipWithError("the burst did not arrive within 30 s");
                break;
            }
        }
        totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(totalSeconds);
        std::filesystem::remove_all(profile);
    }
    state.counters["arrive_s"] = totalSeconds;        // budget: 5
    state.counters["worst_frame_ms"] = worstFrameMs;  // delivery frames; budget: 16
    state.counters["queue_frame_ms"] = queueFrameMs;  // the frame that made all 10,000 reports
    state.counters["frames"] = frames;
}
BENCHMARK(BM_BurstReachesLocalService)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
