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
#include "scene/testing/GameSession.h"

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

    static void Remote(const scenetest::RemoteValues& pairs) { scenetest::AddRemoteConfig(pairs); }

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
