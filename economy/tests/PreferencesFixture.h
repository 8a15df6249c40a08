#pragma once
// A PlayerPreferences on an in-memory store, in a scene of its own, with an empty remote
// configuration that a test may fill before the component is created.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "analytics/RemoteConfig.h"
#include "economy/PlayerPreferences.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"

class PreferencesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pangolin::RemoteConfig::GetInstance().Clear();
        PlayerPreferences::SetPreferenceStore(&store);
    }
    void TearDown() override {
        scene.reset();
        PlayerPreferences::SetPreferenceStore(nullptr);
        pangolin::RemoteConfig::GetInstance().Clear();
    }

    static void Remote(const std::vector<std::pair<std::string, std::string>>& pairs) {
        nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
        for (auto& [k, v] : pairs) {
            keys.push_back(k);
            values.push_back(v);
        }
        pangolin::RemoteConfig::GetInstance().Init(
            nlohmann::json{{"tag", "test"}, {"data", {{"keys", keys}, {"values", values}}}}.dump());
    }

    PlayerPreferences& Create() {
        scene = std::make_unique<tu::Scene>();
        object = &scene->CreateObject("PlayerPreferences");
        return object->AddComponent<PlayerPreferences>();
    }

    tu::PreferenceStore store;
    std::unique_ptr<tu::Scene> scene;
    tu::GameObject* object = nullptr;
    tu::LogCapture log;
};
