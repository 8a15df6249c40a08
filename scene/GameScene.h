#pragma once
// Builds the game scene in code: every manager, template, screen and their wiring. The numbers the
// puzzle depends on (rod slots, rope lengths, camera viewpoints) are in scene/README.md.
#include <filesystem>
#include <string>

namespace tu {
class Camera;
class Canvas;
class GameObject;
class PreferenceStore;
class Scene;
namespace net {
class HttpClient;
}
}  // namespace tu
class AdManager;
class DailyRewardManager;
class GameManager;
class GameplayStateMachine;
class InputManager;
class LevelManager;
class RopeSolver;

struct GameSceneOptions {
    std::filesystem::path levelsDir;       // level assets (assets/levels)
    std::filesystem::path localeDir;       // phrase tables (assets/locale)
    std::filesystem::path catalogueDir;    // store pages (assets/catalogue); empty: no store
    std::filesystem::path promoDir;        // cross-promotion clips (assets/promo); empty: none
    tu::PreferenceStore* store = nullptr;  // the player's saved state; the app owns it
    std::string adAppId, adAppSignature;   // the game's identity to the ad mediation service
    std::filesystem::path rewardsFile;     // the calendar's skin prizes (assets/rewards/calendar.json)
    tu::net::HttpClient* http = nullptr;   // the app's HTTP client; none: the calendar never gets a date
    std::string timeHost;                  // base address of the time service
};

// Pointers into the built scene, for the app, the automation interface and tests.
struct GameSceneRefs {
    tu::GameObject* root = nullptr;
    GameManager* gameManager = nullptr;
    LevelManager* levelManager = nullptr;
    GameplayStateMachine* stateMachine = nullptr;
    InputManager* input = nullptr;
    RopeSolver* solver = nullptr;
    tu::Camera* camera = nullptr;
    tu::Canvas* canvas = nullptr;
    AdManager* adManager = nullptr;
    DailyRewardManager* dailyRewards = nullptr;
};

// Fills `scene` and activates it: creation hooks run in execution order, so the preferences and the
// controller exist before anything reads them, and the first screen is entered.
GameSceneRefs BuildGameScene(tu::Scene& scene, const GameSceneOptions& options);
