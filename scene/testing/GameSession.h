#pragma once
// The game scene exactly as the app builds it, headless on virtual time, without the analytics client
// and its loader scene: the remote values are given in code, the levels come from a folder (by default
// a fresh temporary one holding just the files given) and the player's store lives in memory. The
// level tool plays its levels in it; tests use it and its two helpers below.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/PreferenceStore.h"
#include "scene/GameScene.h"

namespace tu {
class Engine;
}
class Rod;

namespace scenetest {

using RemoteValues = std::vector<std::pair<std::string, std::string>>;

// Puts these remote-configuration values in force over those already there, as an answer of the
// analytics service would.
void AddRemoteConfig(const RemoteValues& values, const std::string& tag = "test");

struct GameSessionOptions {
    std::vector<std::pair<std::string, nlohmann::json>> levelFiles;  // file stem, contents
    std::filesystem::path levelsDir;  // empty: a temporary folder of levelFiles, removed afterwards
    RemoteValues remote;
    std::filesystem::path localeDir;                 // phrase tables; empty: none are loaded
    std::filesystem::path promoDir;                  // promotion clips; empty: none
    std::vector<std::pair<std::string, int>> prefs;  // stored before the scene is built
    std::vector<std::pair<std::string, std::string>> stringPrefs;
    int screenWidth = 540, screenHeight = 960;
    std::filesystem::path catalogueDir;  // store pages; empty: no store
    // Once the engine exists, before the scene is built (a recorder that must see the first level).
    std::function<void(tu::Engine&, tu::PreferenceStore&)> beforeScene;
};

class GameSession {
public:
    static constexpr double kFrame = 1.0 / 60;

    explicit GameSession(const GameSessionOptions& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    tu::PreferenceStore store;
    std::unique_ptr<tu::Engine> engine;
    GameSceneRefs game;

    const std::filesystem::path& levelsDir() const { return mLevelsDir; }
    // The name of the screen state's object; empty when there is none.
    std::string State() const;
    // Frames until `done` or `seconds` of game time; false on time-out.
    bool AdvanceUntil(const std::function<bool()>& done, double seconds,
                      const std::function<void()>& perFrame = {});
    // The rod on screen with that name, if any.
    Rod* FindRod(int name) const;
    // Queues a finger's tap (move, down, up) on the rod's tap point; false when it is not on screen.
    bool Tap(int rodName);

private:
    std::filesystem::path mLevelsDir;
    bool mOwnsLevelsDir = false;
};

}  // namespace scenetest
