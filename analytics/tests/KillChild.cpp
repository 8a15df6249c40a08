// A game process for the kill test: starts the client against a host, queues reports, loses focus,
// says so on standard output and keeps running until it is killed.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "analytics/PangolinCore.h"
#include "platform/net/HttpClient.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PROFILE HOST SECRET COUNT\n", argv[0]);
        return 2;
    }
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
    core.Init(false, true);
    for (int i = 0; i < 5000 && !core.StartupFinished(); ++i) {
        clock.Frame();
        http.Deliver();
        core.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int count = std::stoi(argv[4]);
    for (int i = 0; i < count; ++i) core.CustomEvent("doomed_" + std::to_string(i), i, nullptr);
    core.OnApplicationFocus(false);
    std::printf("saved\n");
    std::fflush(stdout);
    for (;;) {
        clock.Frame();
        http.Deliver();
        core.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
