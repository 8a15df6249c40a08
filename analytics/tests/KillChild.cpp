// A game process for the kill tests: starts the client against a host, queues reports, says "ready" on
// standard output at the moment the test should kill it, and keeps running until it is killed.
// Modes: "focus"       the reports, then focus loss, ready once the queue file is written;
//        "foreground"  the reports, then ordinary frames for well over the journal interval;
//        "answered"    the reports, focus loss, ready once every answer came back (and the interval).
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "analytics/PangolinCore.h"
#include "platform/net/HttpClient.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s PROFILE HOST SECRET COUNT MODE\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[5];
    pangolin::PangolinCore::debugLog = false;
    pangolin::SystemPangolinClock clock;
    tu::net::HttpClient http;
    pangolin::PangolinCoreSettings s;
    s.profileDir = argv[1];
    s.host = argv[2];
    s.gameId = "test-game";
    s.gameSecret = argv[3];
    s.device.appVersion = "1.4.0";
    pangolin::PangolinCore core(s, clock, http);
    auto frame = [&] {
        clock.Frame();
        http.Deliver();
        core.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto framesFor = [&](double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) frame();
    };
    core.Init(false, true);
    for (int i = 0; i < 5000 && !core.StartupFinished(); ++i) frame();
    int count = std::stoi(argv[4]);
    for (int i = 0; i < count; ++i) core.CustomEvent("doomed_" + std::to_string(i), i, nullptr);
    if (mode == "focus") {
        core.OnApplicationFocus(false);
        core.SaveQueues();  // focus loss has the file written at once; this waits until it is
    } else if (mode == "foreground") {
        // Past the interval; then on until the worker has written everything (on a loaded machine or a
        // sanitizer build that takes longer). Nothing here hurries it: no focus loss, no save.
        framesFor(s.journalIntervalSeconds + 0.3);
        for (int i = 0; i < 30000 && !core.Disk().Idle(); ++i) frame();
    } else {
        core.OnApplicationFocus(false);
        for (int i = 0; i < 20000 && (core.InFlightCount() > 0 || http.Pending() > 0); ++i) frame();
        framesFor(s.journalIntervalSeconds + 0.3);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) frame();
}
