/*
 * Builds a complete small game for a test and lets the test step it through simulated time. A test
 * first fills the remote values, the limit records and the saved level, then calls Boot, which
 * publishes them, creates and wires the objects under an inactive root, and activates the root
 * last. After that the raw pointers reach into the scene, while State and Events report what the
 * flow did. The preference store and the analytics client outlive the engine, so a test can drop
 * the engine and boot again on the same preferences.
 */
#pragma once
// A small game scene for the flow tests: the preference component, the controller, the level manager
// with rod-less snapshot levels (so a level builds within the call and only the flow is under test),
// the screen state machine with every state of this issue, the limit panels and the few widgets the
// flow touches. Time is driven by Engine::Advance; analytics go to an offline client whose queue the
// tests read.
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
#include "economy/PreferenceKeys.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "game/GameOverState.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "game/RemoteFailState.h"
#include "game/SecondChancePanel.h"
#include "game/StartState.h"
#include "game/TapToStartState.h"
#include "platform/camera/Camera.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "puzzle/GameModeManager.h"
#include "puzzle/InputManager.h"
#include "puzzle/MoveCountPanel.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/TimeCountdownPanel.h"
#include "scene/testing/GameSession.h"
#include "scene/testing/OfflineAnalytics.h"

// The play screen while the flow is under test. The real play states check the level for a pass on
// their own, which would end these rod-less levels at once; the puzzle's tests cover them.
struct PlayScreen : tu::State {
    TU_COMPONENT(PlayScreen)
};

// The engine owns the scene, and the raw pointers below merely refer into it. They dangle after
// engine.reset() until the next Boot assigns them again, so a test must read what it needs before
// the reset.
class FlowFixture : public ::testing::Test {
protected:
    // Remote values in force before the scene is created (the game reads most of them on creation).
    std::vector<std::pair<std::string, std::string>> remote;
    // Limit records of the snapshot levels, by level id; the level count is their number.
    std::vector<GameModeInfo> levels = std::vector<GameModeInfo>(5);
    // Zero-based index of the saved level, written to the store by Boot. A value of 3 means the
    // fourth level, shown to the player as "4".
    int lastLevel = 0;

    // The preference store pointer and the input queue are static, so they are set afresh here
    // instead of carrying over from the previous test. The client's name contains the test's name,
    // which keeps the tests apart.
    void SetUp() override {
        analytics.emplace(std::string("tu_flow_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        PlayerPreferences::SetPreferenceStore(&store);
        InputManager::ResetQueue();
    }

    // The engine goes first, so its components are destroyed while the store and the analytics
    // client still exist. The static store pointer is then cleared, because the store is a member
    // and dies with the fixture.
    void TearDown() override {
        engine.reset();
        PlayerPreferences::SetPreferenceStore(nullptr);
        analytics.reset();
    }

    template <typename T>
    T& Add(const char* name, tu::GameObject* parent) {
        // Creates a new object for the component, so each call yields a separate child of the
        // parent. The scene keeps ownership, and the reference is valid as long as that object
        // lives.
        return engine->scene().CreateObject(name, parent).AddComponent<T>();
    }
    tu::Text& AddText(const char* name, tu::GameObject* parent) { return Add<tu::Text>(name, parent); }
    tu::Button& AddButton(const char* name, tu::GameObject* parent) { return Add<tu::Button>(name, parent); }

    // The argument chooses between starting at the menu and starting straight in a level. Boot may
    // be called several times in one test; each call builds a new engine and reassigns the
    // pointers.
    void Boot(bool menu) {
        // The entry is appended, so a test that boots repeatedly clears the list between rounds to
        // keep older values from piling up.
        remote.push_back({"challenge_mode", menu ? "true" : "false"});
        scenetest::AddRemoteConfig(remote);
        // Overwrites the progress that an earlier boot saved in the same store; a test that boots
        // twice starts from its own lastLevel both times.
        store.SetInt(PreferenceKeys::LastLevel, lastLevel);

        engine = std::make_unique<tu::Engine>();
        tu::Scene& scene = engine->scene();
        root = &scene.CreateObject("Game");
        // The root stays inactive while the objects are added and wired. Activating it earlier
        // would let components start while pointers they use are still null.
        root->SetActive(false);
        prefs = &Add<PlayerPreferences>("PlayerPreferences", root);
        tu::GameObject& solver = scene.CreateObject("Solver", root);
        solver.AddComponent<RopeSolver>();
        tu::GameObject& managers = scene.CreateObject("Managers", root);
        levelManager = &managers.AddComponent<LevelManager>();
        ropeController = &managers.AddComponent<RopeController>();
        inputManager = &managers.AddComponent<InputManager>();
        gameModeManager = &managers.AddComponent<GameModeManager>();
        tu::GameObject& cameraObject = scene.CreateObject("Camera", root);
        camera = &cameraObject.AddComponent<tu::Camera>();
        cameraManager = &cameraObject.AddComponent<CameraManager>();
        for (size_t id = 0; id < levels.size(); ++id) {
            auto level = std::make_shared<LoadedLevel>();
            // Names count from one and indices from zero: id 2 becomes "Level_3".
            level->name = "Level_" + std::to_string(id + 1);
            level->GameModeInfo = levels[id];
            // The index is set after the record is copied, so a test that fills in limits need not
            // number its records.
            level->GameModeInfo.LevelID_Index = int(id);
            levelManager->mLoadedLevels.push_back(level);
            // The variant is a copy that differs in its name alone, which is enough for a test to
            // tell from LevelID() which list is being played.
            auto variant = std::make_shared<LoadedLevel>(*level);
            variant->name = "MoveLevel_" + std::to_string(id + 1);
            levelManager->MoveABLoadedLevels.push_back(variant);
        }

        tu::GameObject& ui = scene.CreateObject("UI", root);
        levelManager->LevelText = &AddText("LevelText", &ui);
        tu::GameObject& panel = scene.CreateObject("LevelCompletedPanel", &ui);
        // The panel, the rating prompt and the gift panel start hidden, because tests take
        // activeSelf() as the sign that the flow opened them.
        panel.SetActive(false);
        rateUs = &scene.CreateObject("RateUs", &ui);
        rateUs->SetActive(false);
        storeButton = &scene.CreateObject("StoreButton", &ui);
        gift = &scene.CreateObject("GiftPanel", &ui);
        gift->SetActive(false);

        tu::GameObject& machineObject = scene.CreateObject("States", root);
        machine = &machineObject.AddComponent<GameplayStateMachine>();
        tapToStart = &Add<TapToStartState>("TapToStart", &machineObject);
        start = &Add<StartState>("Start", &machineObject);
        machine->TapToStartState = &tapToStart->gameObject();
        machine->StartState = &start->gameObject();
        machine->SelectState = &Add<PlayScreen>("Select", &machineObject).gameObject();
        machine->HoldState = &Add<PlayScreen>("Hold", &machineObject).gameObject();
        machine->TargetingState = &Add<PlayScreen>("Targeting", &machineObject).gameObject();
        machine->PlacingState = &Add<PlayScreen>("Placing", &machineObject).gameObject();
        gameOver = &Add<GameOverState>("GameOver", &machineObject);
        machine->GameOverState = &gameOver->gameObject();
        fail = &Add<RemoteFailState>("LevelFailed", &machineObject);
        machine->LevelFailedState = &fail->gameObject();
        secondChance = &Add<SecondChancePanel>("SecondChance", &machineObject);
        machine->SecondChanceState = &secondChance->gameObject();

        // The level-end contents sit in the panel, as in the game.
        gameOver->rewardContent = &scene.CreateObject("Reward", &panel);
        gameOver->coinButton = &AddButton("CoinButton", gameOver->rewardContent.get());
        // The handler goes through the fixture's pointer at the time of the click, so Click() in a
        // test runs the same call as a press by the player.
        gameOver->coinButton->onClick.AddListener([this] { gameOver->OnClickCoinButton(); });
        gameOver->adsCoinButton = &AddButton("AdsCoinButton", gameOver->rewardContent.get());
        gameOver->coinText = &AddText("Coin", gameOver->rewardContent.get());
        gameOver->adsCoinText = &AddText("AdsCoin", gameOver->rewardContent.get());
        gameOver->adsCoinButtonCountDown = &scene.CreateObject("Loading", gameOver->rewardContent.get());
        gameOver->progressContent = &scene.CreateObject("Progress", &panel);
        gameOver->progressText = &AddText("ProgressText", gameOver->progressContent.get());

        secondChance->titleText = &AddText("Title", &secondChance->gameObject());
        secondChance->circleText = &AddText("Circle", &secondChance->gameObject());
        secondChance->continueButton = &AddButton("Continue", &secondChance->gameObject());
        secondChance->noThanksButton = &AddButton("NoThanks", &secondChance->gameObject());
        // Declining the second chance leads to Fail(). The Continue button is created without a
        // listener here.
        secondChance->noThanksButton->onClick.AddListener([this] { secondChance->Fail(); });

        auto& movePanel = Add<MoveCountPanel>("MovePanel", &ui);
        movePanel.MoveCountText = &AddText("Moves", &movePanel.gameObject());
        auto& timePanel = Add<TimeCountdownPanel>("TimePanel", &ui);
        timePanel.TimeCountdownText = &AddText("Clock", &timePanel.gameObject());
        timePanel.CountDownToStartText = &AddText("GetReady", &timePanel.gameObject());
        movePanel.gameObject().SetActive(false);
        timePanel.gameObject().SetActive(false);
        machine->MoveCountPanel = &movePanel;
        machine->TimeCountdownPanel = &timePanel;

        // The controller is added after the parts it refers to, so their pointers can be assigned
        // directly.
        gm = &Add<GameManager>("GameManager", root);
        gm->LevelManager = levelManager;
        gm->RopeController = ropeController;
        gm->InputManager = inputManager;
        gm->GameModeManager = gameModeManager;
        gm->CameraManager = cameraManager;
        gm->GameStateMachine = machine;
        gm->gameOverState = gameOver;
        gm->TapToStartState = tapToStart;
        gm->StartState = start;
        gm->Solver = &solver;
        gm->LevelCompletedPanel = &panel;
        gm->rateUsContent = rateUs;
        gm->storeButton = storeButton;
        gm->GiftPanel = gift;
        gm->coinText = &AddText("Coins", &ui);
        gm->RestartButton = &AddButton("Restart", &ui);
        gm->settingButton = &AddButton("Settings", &ui);
        // Activation comes after the last pointer is set. The single frame that follows lets work
        // due in the first update finish, so a test sees the flow settled when Boot returns.
        root->SetActive(true);
        engine->Advance(1.0 / 60);
    }

    // The text belongs to the state's own name, so compare it at once and do not keep it past the
    // engine. Without a current state the result is "none", which spares callers a null check.
    const char* State() const {
        auto* s = machine->currentState();
        return s ? s->name.c_str() : "none";
    }

    // Names of the events queued since the last call (transactions as "transaction").
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        // Reads the records queued after the mark left by the previous call. Calling this and
        // dropping the result is how tests discard start-up events before they count.
        for (auto& r : pangolin::Pangolin::QueuedSince(mSeen)) {
            // Parsing is told not to throw: text that is not valid JSON gives a value that is not
            // an object, and the record is listed with an empty type.
            auto j = nlohmann::json::parse(r.data, nullptr, false);
            std::string type = j.is_object() ? j.value("type", std::string()) : std::string();
            // Transactions are recognised by their address, whatever type the body has.
            out.push_back(r.url == "/v2/transaction" ? "transaction" : type);
        }
        // Moves the mark to the end of the queue, so an event is reported by one call and not
        // again by the next.
        mSeen = pangolin::Pangolin::QueuedTotal();
        return out;
    }
    int Count(const std::vector<std::string>& events, const std::string& name) {
        return int(std::count(events.begin(), events.end(), name));
    }

    std::optional<scenetest::OfflineAnalytics> analytics;
    tu::PreferenceStore store;
    // Declared after the store and the client, so it is destroyed before them even if TearDown has
    // not run.
    std::unique_ptr<tu::Engine> engine;
    tu::GameObject* root = nullptr;
    PlayerPreferences* prefs = nullptr;
    LevelManager* levelManager = nullptr;
    RopeController* ropeController = nullptr;
    InputManager* inputManager = nullptr;
    GameModeManager* gameModeManager = nullptr;
    tu::Camera* camera = nullptr;
    CameraManager* cameraManager = nullptr;
    GameplayStateMachine* machine = nullptr;
    TapToStartState* tapToStart = nullptr;
    StartState* start = nullptr;
    GameOverState* gameOver = nullptr;
    RemoteFailState* fail = nullptr;
    SecondChancePanel* secondChance = nullptr;
    tu::GameObject* rateUs = nullptr;
    tu::GameObject* storeButton = nullptr;
    tu::GameObject* gift = nullptr;
    GameManager* gm = nullptr;
    tu::LogCapture log;

private:
    // Queue position up to which Events has read. It is not reset by Boot, so events of an earlier
    // boot are not counted twice.
    size_t mSeen = 0;
};
