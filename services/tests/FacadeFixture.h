#pragma once
// An offline analytics client whose queue the tests read, a game controller with its level manager
// at a chosen level, and the player's preferences on an in-memory store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "analytics/Pangolin.h"
#include "analytics/PangolinClock.h"
#include "analytics/PangolinCore.h"
#include "analytics/RemoteConfig.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "scene/testing/GameSession.h"

struct FixedPangolinClock : pangolin::PangolinClock {
    double GameTime() const override { return 0; }
    double RealTime() const override { return 0; }
    double UnscaledDeltaTime() const override { return 1.0 / 60; }
    std::int64_t UnixTimeMs() const override { return 1'700'000'000'000; }
};

// One queued request, its record parsed.
struct Queued {
    std::string url;
    nlohmann::json data;

    // The event's parameters of one kind ("string", "int" or "double"), in slot order.
    std::vector<std::pair<std::string, nlohmann::json>> Slots(const std::string& kind) const {
        std::vector<std::pair<std::string, nlohmann::json>> out;
        for (int i = 1; i <= 4; ++i) {
            std::string k = data.value("key_" + kind + std::to_string(i), std::string());
            if (!k.empty()) out.emplace_back(k, data["value_" + kind + std::to_string(i)]);
        }
        return out;
    }
};

class FacadeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        profile = std::filesystem::temp_directory_path() /
                  ("tu_facade_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(profile);
        pangolin::RemoteConfig::GetInstance().Clear();
        pangolin::PangolinCoreSettings s;
        s.profileDir = profile;  // no host: reports stay queued
        s.keepJournal = true;    // the tests read every report back
        core = std::make_unique<pangolin::PangolinCore>(s, pangolinClock, http);

        tu::Clock::SetMain(&clock);
        PlayerPreferences::SetPreferenceStore(&store);
        scene = std::make_unique<tu::Scene>();
        prefs = &scene->CreateObject("PlayerPreferences").AddComponent<PlayerPreferences>();
        gameManager.LevelManager = &levelManager;
        GameManager::Instance = &gameManager;
        Take();
    }
    void TearDown() override {
        scene.reset();
        PlayerPreferences::SetPreferenceStore(nullptr);
        tu::Clock::SetMain(nullptr);
        core.reset();
        pangolin::RemoteConfig::GetInstance().Clear();
        std::filesystem::remove_all(profile);
    }

    static void Remote(const scenetest::RemoteValues& pairs) { scenetest::AddRemoteConfig(pairs); }

    // Everything queued since the last call.
    std::vector<Queued> Take() {
        std::vector<Queued> out;
        for (auto& r : pangolin::Pangolin::QueuedSince(mSeen))
            out.push_back({r.url, nlohmann::json::parse(r.data)});
        mSeen = pangolin::Pangolin::QueuedTotal();
        return out;
    }
    // Exactly one request queued since the last call.
    Queued TakeOne() {
        auto all = Take();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? Queued{} : all.front();
    }

    std::filesystem::path profile;
    FixedPangolinClock pangolinClock;
    tu::net::HttpClient http;
    std::unique_ptr<pangolin::PangolinCore> core;
    tu::Clock clock;
    tu::PreferenceStore store;
    std::unique_ptr<tu::Scene> scene;
    PlayerPreferences* prefs = nullptr;
    GameManager gameManager;
    LevelManager levelManager;
    tu::LogCapture log;

private:
    size_t mSeen = 0;
};
