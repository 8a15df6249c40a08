// Analytics budgets: queuing one report on the main thread; a burst of 10,000 reports reaching a local
// service with no frame of delivery work over 8 ms; start-up with 50,000 reports in the queue file
// under 150 ms of main-thread time; and no memory kept for delivered reports when nobody reads them.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "analytics/Pangolin.h"
#include "analytics/PangolinCore.h"
#include "analytics/QueueJournal.h"
#include "analytics/Records.h"
#include "analytics/tests/ReportServer.h"
#include "bench/Budget.h"
#include "platform/net/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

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
    double worstFrameMs = 0, worstFrameCpuMs = 0, queueFrameMs = 0, totalSeconds = 0;
    int frames = 0;
    for (auto _ : state) {
        auto profile = FreshProfile("burst");
        pangolin::testing::ReportServer server("bench-game", "bench-secret");
        pangolin::SystemPangolinClock clock;
        tu::net::HttpClient http;
        pangolin::PangolinCore core(Settings(profile, server.Url()), clock, http);
        // Each frame's wall time, and the main thread's own CPU time in it: on a shared machine the wall
        // time also counts the moments the thread was not running at all.
        double lastFrameCpuMs = 0;
        auto frame = [&] {
            auto t0 = Clock::now();
            double c0 = ThreadCpuMs();
            clock.Frame();
            http.Deliver();
            core.Update();
            lastFrameCpuMs = ThreadCpuMs() - c0;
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
        worstFrameCpuMs = 0;
        frames = 1;
        while (server.Unique(pangolin::PangolinCore::kEventPath) < size_t(kReports) + 2) {
            auto frameStart = Clock::now();
            worstFrameMs = std::max(worstFrameMs, frame());
            worstFrameCpuMs = std::max(worstFrameCpuMs, lastFrameCpuMs);
            ++frames;
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
            if (Clock::now() - start > std::chrono::seconds(30)) {
                break;  // over the arrival budget: reported below
            }
        }
        totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(totalSeconds);
        std::filesystem::remove_all(profile);
    }
    state.counters["arrive_s"] = totalSeconds;        // budget: 5
    state.counters["worst_frame_ms"] = worstFrameMs;  // delivery frames, wall time
    state.counters["queue_frame_ms"] = queueFrameMs;  // the frame that made all 10,000 reports
    state.counters["frames"] = frames;
    state.counters["worst_frame_cpu_ms"] = worstFrameCpuMs;  // the main thread's own work; budget: 8
    bench::Budget(state, worstFrameCpuMs > 8.0 || totalSeconds > 5.0,
                  "a delivery frame took the main thread more than 8 ms, or the burst more than 5 s");
}
BENCHMARK(BM_BurstReachesLocalService)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Start-up with a queue file of 50,000 reports (a long time offline, written by a run with a larger
// cap or an older client): what the main thread spends from the client's construction to the end of
// its start-up (offline, so no network wait), and, apart, how long the worker takes to read the file
// back and hand it over (capped at the client's 20,000 newest).
void BM_StartUpWithAFullQueueFile(benchmark::State& state) {
    pangolin::PangolinCore::debugLog = false;
    const int kQueued = int(state.range(0));
    auto master = FreshProfile("startup_master");
    std::filesystem::create_directories(master);
    {
        // Report texts of the real size: 50,000 level-completed events.
        pangolin::QueueJournal journal(master / pangolin::PangolinCore::kQueueFile, {});
        journal.WaitLoaded();
        pangolin::EventData e;
        e.type = "level_completed";
        e.key_string[0] = "LevelID";
        e.value_string[0] = "Level_12";
        for (int i = 0; i < kQueued; ++i) {
            e.order = i;
            e.level = i % 120;
            pangolin::PangolinRequest r{pangolin::PangolinCore::kEventPath, pangolin::ToJsonText(e), 0, 0};
            r.id = std::uint64_t(i) + 1;
            journal.Add(r);
        }
        journal.Flush(60);
    }
    double mainMs = 0, restoredMs = 0;
    size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto profile = FreshProfile("startup");
        std::filesystem::create_directories(profile);
        const std::filesystem::path queue = master / pangolin::PangolinCore::kQueueFile;
        for (const auto& from : {queue, pangolin::QueueJournal::JournalPath(queue)})
            if (std::filesystem::exists(from)) std::filesystem::copy_file(from, profile / from.filename());
        pangolin::SystemPangolinClock clock;
        tu::net::HttpClient http;
        state.ResumeTiming();
        auto t0 = Clock::now();
        double frameMs = 0;
        auto core = std::make_unique<pangolin::PangolinCore>(Settings(profile, ""), clock, http);
        core->Init(false, true);
        while (!core->StartupFinished()) {
            clock.Frame();
            core->Update();
        }
        mainMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.SetIterationTime(mainMs / 1000);
        state.PauseTiming();
        // The rest arrives in the background; the frame that takes it over is main-thread time too.
        while (!core->QueueRestored()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            auto f0 = Clock::now();
            clock.Frame();
            core->Update();
            frameMs = std::max(frameMs, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
        }
        restoredMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        held = core->HeldCount();
        state.counters["takeover_frame_ms"] = frameMs;
        core.reset();
        std::filesystem::remove_all(profile);
        state.ResumeTiming();
    }
    state.counters["main_thread_ms"] = mainMs;  // budget: 150
    state.counters["restored_ms"] = restoredMs;
    state.counters["held"] = double(held);
    std::filesystem::remove_all(master);
    bench::Budget(state, mainMs > 150, "start-up took the main thread more than 150 ms");
}
BENCHMARK(BM_StartUpWithAFullQueueFile)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Heap in use after 5,000 reports were delivered, with and without a reader of the read-out: with
// none (a normal run) nothing of them may stay behind. (Heap in use, not resident size: the allocator
// keeps freed pages, which would hide what the client itself still holds.)
long HeapInUseKb() {
    return long(::mallinfo2().uordblks / 1024);
}

void BM_DeliveredReportsLeaveNothingBehind(benchmark::State& state) {
    pangolin::PangolinCore::debugLog = false;
    const bool reader = state.range(0) != 0;
    double growthMb = 0;
    for (auto _ : state) {
        auto profile = FreshProfile("memory");
        pangolin::testing::ReportServer server("bench-game", "bench-secret");
        pangolin::SystemPangolinClock clock;
        tu::net::HttpClient http;
        auto settings = Settings(profile, server.Url());
        settings.keepJournal = reader;
        pangolin::PangolinCore core(settings, clock, http);
        auto frame = [&] {
            clock.Frame();
            http.Deliver();
            core.Update();
        };
        core.Init(false, true);
        while (!core.SdkIsReady()) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A first round warms the allocator, so the second shows only what stays.
        for (int round = 0; round < 2; ++round) {
            long before = HeapInUseKb();
            // The local service runs in this process and keeps what it took; that is not the client's.
            auto serverBytes = [&] {
                size_t n = 0;
                for (const auto& r : server.Accepted())
                    n += r.body.capacity() + r.data.capacity() + r.path.capacity() + 200;
                return long(n / 1024);
            };
            long serverBefore = serverBytes();
            for (int i = 0; i < 5000; ++i)
                pangolin::Pangolin::LevelCompleted(i, pangolin::Params::New().Set("LevelID", "Level_12"));
            while (core.NewCount() + core.InFlightCount() + core.FailedCount() > 0 || http.Pending() > 0) {
                frame();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            core.Disk().Flush(5);  // the queue file's worker has let go of what it wrote
            growthMb = double(HeapInUseKb() - before - (serverBytes() - serverBefore)) / 1024.0;
        }
        state.SetIterationTime(1);
        std::filesystem::remove_all(profile);
    }
    state.counters["heap_growth_mb"] = growthMb;
}
BENCHMARK(BM_DeliveredReportsLeaveNothingBehind)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"reader"})
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

TWISTUP_BENCHMARK_MAIN()
