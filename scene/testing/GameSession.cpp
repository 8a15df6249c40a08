/*
 * Runs the game scene in-process on a clock the caller steps. The constructor first resets what is
 * process-wide (remote configuration, screen, pointer, input queue), then fills the store, and
 * only then has the engine build the scene, which leaves its references in `game`. As that state
 * is shared by the whole process, two sessions alive at once would disturb each other. Taps are
 * only queued, so a caller follows them with frames and then looks at the state or the rods.
 */
#include "scene/testing/GameSession.h"

#include <unistd.h>

#include <fstream>

#include "analytics/RemoteConfig.h"
#include "economy/PlayerPreferences.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/camera/Camera.h"
#include "platform/input/Pointer.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Screen.h"
#include "puzzle/InputManager.h"
#include "puzzle/Rod.h"
#include "puzzle/RodGeometry.h"

namespace scenetest {

namespace fs = std::filesystem;
using nlohmann::json;

void AddRemoteConfig(const RemoteValues& values, const std::string& tag) {
    json keys = json::array(), texts = json::array();
    for (const auto& [k, v] : values) {
        keys.push_back(k);
        texts.push_back(v);
    }
    // The payload holds two parallel arrays, so a value belongs to the key at the same index: {a,
    // 1} and {b, 2} become keys [a, b] and values [1, 2].
    pangolin::RemoteConfig::GetInstance().Init(
        json{{"tag", tag}, {"data", {{"keys", keys}, {"values", texts}}}}.dump());
}

namespace {

// mkdtemp writes the chosen name over the X's in place, so the pattern has to be a mutable string,
// and afterwards it is the folder's path. An empty path means the folder could not be made.
fs::path MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "tu-session-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

GameSession::GameSession(const GameSessionOptions& options) {
    mLevelsDir = options.levelsDir;
    if (mLevelsDir.empty()) {
        mLevelsDir = MakeTempDir();
        mOwnsLevelsDir = true;
    }
    // Files are written into a folder given by the caller too, replacing one of the same name
    // there; only a temporary folder is removed at the end.
    for (const auto& [name, j] : options.levelFiles) std::ofstream(mLevelsDir / (name + ".json")) << j.dump();
    // New values are laid over those in force, so without this an earlier session's keys would
    // carry over.
    pangolin::RemoteConfig::GetInstance().Clear();
    AddRemoteConfig(options.remote, "session");
    tu::Screen::Set(options.screenWidth, options.screenHeight, tu::Screen::kDefaultDpi);
    tu::Pointer::Main().Reset();
    InputManager::ResetQueue();
    for (const auto& [key, value] : options.prefs) store.SetInt(key, value);
    for (const auto& [key, value] : options.stringPrefs) store.SetString(key, value);
    engine = std::make_unique<tu::Engine>();
    engine->AddHook(tu::Engine::Phase::Input, [] { tu::Pointer::Main().BeginFrame(); });
    // The hook refers to this session's store, so the engine must not outlive it.
    engine->AddHook(tu::Engine::Phase::EndFrame, [this] { store.EndFrame(); });
    if (options.beforeScene) options.beforeScene(*engine, store);
    engine->LoadScene([this, localeDir = options.localeDir, promoDir = options.promoDir,
                       catalogueDir = options.catalogueDir](tu::Scene& scene) {
        GameSceneOptions o;
        o.levelsDir = mLevelsDir;
        o.localeDir = localeDir;
        o.promoDir = promoDir;
        o.catalogueDir = catalogueDir;
        o.store = &store;
        game = BuildGameScene(scene, o);
    });
}

GameSession::~GameSession() {
    // The engine goes first, while the store its hook uses still exists. The global pointer to the
    // store is dropped next, since the member itself dies right after this body.
    engine.reset();
    PlayerPreferences::SetPreferenceStore(nullptr);
    pangolin::RemoteConfig::GetInstance().Clear();
    std::error_code ec;
    if (mOwnsLevelsDir && !mLevelsDir.empty()) fs::remove_all(mLevelsDir, ec);
}

std::string GameSession::State() const {
    tu::GameObject* s = game.stateMachine ? game.stateMachine->currentState() : nullptr;
    return s ? s->name : "";
}

// The condition is tested before each frame and once more after the last, so one met by the final
// frame still counts. With zero seconds no frame runs and the answer is just the condition as it
// stands.
bool GameSession::AdvanceUntil(const std::function<bool()>& done, double seconds,
                               const std::function<void()>& perFrame) {
    for (double t = 0; t < seconds; t += kFrame) {
        if (done()) return true;
        engine->Advance(kFrame);
        if (perFrame) perFrame();
    }
    return done();
}

Rod* GameSession::FindRod(int name) const {
    if (!game.levelManager) return nullptr;
    for (auto& r : game.levelManager->Rods)
        if (r && r->RodName == name && r->gameObject().activeInHierarchy()) return r.get();
    return nullptr;
}

bool GameSession::Tap(int rodName) {
    Rod* rod = FindRod(rodName);
    if (!rod || !game.camera) return false;
    glm::vec3 s = game.camera->WorldToScreenPoint(rod->transform().TransformPoint(RodGeometry::kTapPoint));
    // z is the depth in front of the camera; a point at or behind it has no usable screen
    // position.
    if (s.z <= 0) return false;
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, {s.x, s.y});
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Down, {s.x, s.y});
    tu::Pointer::Main().Queue(tu::Pointer::Phase::Up, {s.x, s.y});
    return true;
}

}  // namespace scenetest
