#pragma once
// An offline analytics client whose queue the tests read, a game controller with its level manager
// at a chosen level, and the player's preferences on an in-memory store.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analytics/Pangolin.h"
#include "analytics/RemoteConfig.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/OfflineAnalytics.h"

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
        analytics.emplace(std::string("tu_facade_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
        analytics.reset();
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

    std::optional<scenetest::OfflineAnalytics> analytics;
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
