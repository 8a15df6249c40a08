#pragma once
// A client on a manual clock, a real HTTP transport and a real loopback service, in a fresh profile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "analytics/AdConfig.h"
#include "analytics/PangolinCore.h"
#include "analytics/RemoteConfig.h"
#include "analytics/tests/ReportServer.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"

namespace pangolin::testing {

struct ManualClock : PangolinClock {
    double game = 0, real = 0, delta = 1.0 / 60;
    std::int64_t wallMs = 1'700'000'000'000;
    void Advance(double seconds) {
        game += seconds;
        real += seconds;
        delta = seconds;
        wallMs += std::int64_t(seconds * 1000.0);
    }
    double GameTime() const override { return game; }
    double RealTime() const override { return real; }
    double UnscaledDeltaTime() const override { return delta; }
    std::int64_t UnixTimeMs() const override { return wallMs; }
};

inline constexpr const char* kGameId = "test-game";
inline constexpr const char* kSecret = "s3cr3t-Sign1ng-Key";

// A remote configuration answer as the service sends it.
inline std::string OpenAnswer(const std::string& configTag, const std::string& key, const std::string& value,
                              nlohmann::json internal = nlohmann::json::object(), bool consent = false) {
    nlohmann::json config = {{"tag", configTag}, {"data", {{"keys", {key}}, {"values", {value}}}}};
    return nlohmann::json{
        {"user_id", "user-42"},
        {"consent_required", consent},
        {"gdpr_body_text", "We care"},
        {"gdpr_option_1", "Ads"},
        {"remote_config_json", config.dump()},
        {"ad_config", {{"ad_callback_logs", true}, {"parameters", nlohmann::json::array()}}},
        {"internal_config", internal},
        {"mirror_data", {{{"key", "k"}, {"value", "v"}}}},
        {"hash", "hash-" + configTag}}
        .dump();
}

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        core.reset();
        http.reset();
        server.reset();
        profile = std::filesystem::temp_directory_path() /
                  ("tu_pangolin_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(profile);
        std::filesystem::create_directories(profile);
        RemoteConfig::GetInstance().Clear();
        AdConfig::Init({});
        server = std::make_unique<ReportServer>(kGameId, kSecret, /*stallSeconds=*/0.4);
        tu::net::HttpOptions o;
        o.connectTimeoutSeconds = 0.25;
        o.totalTimeoutSeconds = 0.25;
        o.workerCount = 4;
        http = std::make_unique<tu::net::HttpClient>(o);
    }
    void TearDown() override {
        core.reset();
        http.reset();
        server.reset();
        std::filesystem::remove_all(profile);
    }

    // A fresh profile, server and transport, for tables of cases inside one test.
    void Fresh() {
        TearDown();
        SetUp();
    }

    PangolinCoreSettings Settings(bool online = true) {
        PangolinCoreSettings s;
        s.profileDir = profile;
        s.host = online ? server->Url() : "";
        s.gameId = kGameId;
        s.gameSecret = kSecret;
        s.device.appVersion = "1.4.0";
        s.device.buildNumber = "77";
        s.device.osVersion = "Linux test";
        s.device.systemMemoryMb = 4096;
        s.keepJournal = true;
        return s;
    }
    void MakeCore(PangolinCoreSettings s) {
        core.reset();
        core = std::make_unique<PangolinCore>(std::move(s), clock, *http);
    }
    // Starts a client and lets its open request finish against the server.
    void StartReady(bool online = true) {
        MakeCore(Settings(online));
        core->Init(false, true);
        ASSERT_TRUE(Pump([&] { return core->StartupFinished(); }));
        ASSERT_TRUE(Pump([&] { return core->QueueRestored(); }));  // the queue file is read on a worker
    }
    // One frame as the frame loop runs it.
    void Frame(double dt = 0) {
        clock.Advance(dt);
        http->Deliver();
        core->Update();
    }
    // Frames without game time passing until `done` holds (network results take real time).
    template <class Pred>
    bool Pump(Pred done, double realSeconds = 5, double dt = 0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames until the transport has nothing left in flight.
    bool Settle() {
        return Pump([&] { return core->InFlightCount() == 0 && http->Pending() == 0; });
    }

    void QueueEvents(int n, const std::string& prefix = "e") {
        for (int i = 0; i < n; ++i) core->CustomEvent(prefix + std::to_string(i), i, nullptr);
    }

    std::filesystem::path profile;
    ManualClock clock;
    std::unique_ptr<ReportServer> server;
    std::unique_ptr<tu::net::HttpClient> http;
    std::unique_ptr<PangolinCore> core;
    tu::LogCapture log;
};

}  // namespace pangolin::testing
