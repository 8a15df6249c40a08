#pragma once
// The whole application without its window: runtime, the player's store, the analytics client and the
// scenes (loader first, then the game). The executable drives it windowed or headless; scenario tests
// drive it the same way, so they exercise exactly what a player runs.
#include <filesystem>
#include <memory>
#include <string>

#include "scene/GameScene.h"

namespace replay {
class ReplayRecorder;
}
namespace tu {
class Automation;
class Engine;
class PreferenceStore;
}  // namespace tu

struct GameAppOptions {
    std::filesystem::path profileDir;
    std::filesystem::path assetsDir;         // levels/ and locale/ under it
    std::filesystem::path remoteConfigPath;  // optional --remote-config file
    std::filesystem::path configDir;         // maker settings; empty: the XDG config folder
    int screenWidth = 540, screenHeight = 960;
    bool keepReadOut = false;  // keep every queued analytics report for a reader (automation "events")
};

class GameApp {
public:
    // Empty when the assets hold at least one playable level; else the error to show at start-up.
    static std::string CheckLevels(const std::filesystem::path& assetsDir);
    // The game's version, which replays carry and are checked against.
    static const char* Version();

    explicit GameApp(GameAppOptions options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    tu::Engine& engine();
    tu::PreferenceStore& prefs();
    // Valid once the game scene has been built (the loader hands over within the first frames).
    const GameSceneRefs& game() const { return mGame; }
    bool gameLoaded() const { return mGame.gameManager != nullptr; }

    // Window focus, or {"cmd": "focus"} headless: the analytics client saves and sends on loss.
    void SetFocus(bool focused);
    // Saves the analytics queue and the player's state; also run by the destructor.
    void Quit();

    void RegisterAutomation(tu::Automation& automation);

    // The level attempt in progress (or the last one) as a replay file. SaveReplay writes it to `path`
    // (a .json path); SaveReplayToProfile to a new file in the profile's saved-replays/ and logs it.
    bool SaveReplay(const std::filesystem::path& path, std::string* error);
    std::filesystem::path SaveReplayToProfile();

private:
    struct Impl;
    void LoadGameScene();

    GameAppOptions mOptions;
    std::unique_ptr<Impl> mImpl;
    GameSceneRefs mGame;
    std::unique_ptr<replay::ReplayRecorder> mRecorder;
    std::string mAdAppId, mAdAppSignature;
    std::string mTimeHost;
    bool mQuit = false;
};
