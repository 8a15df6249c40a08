/*
 * Copies live game state into a StartState and a Replay, and writes such a copy back into a
 * running game. CaptureStart reads the clock, the saved preferences, the game singletons and the
 * pointer. RestoreStart, StartStates and ShowScreens each put back a different part of that
 * result, so none of them alone restores all of it. RestorePrefs touches only the store and
 * therefore needs no GameManager. The remote configuration travels separately, on the Replay
 * itself.
 */
#include "replay/AttemptState.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "analytics/RemoteConfig.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Pointer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "puzzle/InputManager.h"
#include "puzzle/TutorialManager.h"

namespace replay {

using nlohmann::json;

namespace {
// Looks for the canvas under the parent of the GameManager's object. Returns null when there is no
// manager, parent or canvas, and both callers test for that.
tu::GameObject* Canvas() {
    GameManager* gm = GameManager::Instance;
    tu::GameObject* root = gm ? gm->gameObject().parent() : nullptr;
    return root ? root->Find("Canvas") : nullptr;
}
}  // namespace

// Leaves inFrame, startUp and fromMenu at their defaults, since nothing read here tells how the
// level was entered.
StartState CaptureStart(const tu::Clock& clock, const tu::PreferenceStore& prefs) {
    StartState s;
    tu::Clock::State c = clock.Save();
    // Positional: the order must follow the fields of StartState::Clock. Swapping two of the
    // doubles would still compile.
    s.clock = {c.timeScale, c.delta,       c.unscaledDelta, c.time,      c.fixedTime,
               c.realTime,  c.accumulator, c.frameCount,    c.fixedSteps};
    // Exceptions are turned off, so text that does not parse gives a discarded value, fails
    // is_object and leaves the three tables empty.
    json saved = json::parse(prefs.Serialize(), nullptr, false);
    if (saved.is_object()) {
        // The tables are named copies because value() returns a temporary, and items() only refers
        // to the object it walks.
        const json ints = saved.value("ints", json::object());
        const json floats = saved.value("floats", json::object());
        const json strings = saved.value("strings", json::object());
        for (auto& [k, v] : ints.items())
            if (v.is_number_integer()) s.intPrefs[k] = v.get<int32_t>();
        // Only the key comes from the JSON. The value is read from the store as a float, so it
        // does not depend on how the number was written as text.
        for (auto& [k, v] : floats.items()) s.floatPrefs[k] = prefs.GetFloat(k);
        for (auto& [k, v] : strings.items())
            if (v.is_string()) s.stringPrefs[k] = v.get<std::string>();
    }
    if (GameManager* gm = GameManager::Instance) {
        s.handleMove = gm->Handle_Move;
        s.duplicateMove = gm->DuplicateMove;
        s.ropeTangled = gm->Rope_Tangled;
        s.levelStartRealTime = gm->LevelStartRealTime;
        if (TutorialManager* t = gm->TutorialManager.get()) {
            s.tutorialStep = t->TutorialStep;
            s.tutorialCompleted = t->IsTutorialCompleted;
            s.knotTutorialCompleted = t->IsHardKnodeTutorialCompleted;
            s.lockTutorialCompleted = t->IsLockTutorialCompleted;
        }
    }
    if (GameManager* gm = GameManager::Instance; gm && gm->GameStateMachine) {
        tu::GameObject& machine = gm->GameStateMachine->gameObject();
        for (size_t i = 0; i < machine.childCount(); ++i) {
            tu::GameObject& state = machine.GetChild(i);
            // One started component is enough to list the state, and the break keeps its name from
            // being added once per component.
            for (const auto& c : state.components())
                if (c->hasStarted()) {
                    s.started.push_back(state.name);
                    break;
                }
        }
    }
    // Set even when no canvas is found: an empty list means nothing was up, while an unset one
    // means not known, and ShowScreens then does nothing.
    s.shown.emplace();
    if (tu::GameObject* canvas = Canvas()) {
        for (size_t i = 0; i < canvas->childCount(); ++i)
            if (canvas->GetChild(i).activeSelf()) s.shown->push_back(canvas->GetChild(i).name);
    }
    GameManager* gm = GameManager::Instance;
    s.inputEnabled = !gm || !gm->InputManager || gm->InputManager->InputEnabled;
    const tu::Pointer& p = tu::Pointer::Main();
    s.pointerX = p.position().x;
    s.pointerY = p.position().y;
    s.pointerDown = p.isDown();
    return s;
}

void RestorePrefs(const StartState& s, tu::PreferenceStore& prefs) {
    // Clearing first removes keys the recording lacks, which would otherwise survive beside the
    // restored ones.
    prefs.DeleteAll();
    for (const auto& [k, v] : s.intPrefs) prefs.SetInt(k, v);
    for (const auto& [k, v] : s.floatPrefs) prefs.SetFloat(k, v);
    for (const auto& [k, v] : s.stringPrefs) prefs.SetString(k, v);
}

void StartStates(const StartState& s, tu::Scene& scene) {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->GameStateMachine) return;
    tu::GameObject& machine = gm->GameStateMachine->gameObject();
    for (size_t i = 0; i < machine.childCount(); ++i) {
        tu::GameObject& state = machine.GetChild(i);
        // States are matched by name, so a renamed state is skipped without an error.
        if (std::find(s.started.begin(), s.started.end(), state.name) == s.started.end()) continue;
        for (const auto& c : state.components()) scene.StartNow(*c);
    }
}

void ShowScreens(const StartState& s) {
    tu::GameObject* canvas = Canvas();
    if (!canvas || !s.shown) return;
    for (size_t i = 0; i < canvas->childCount(); ++i) {
        tu::GameObject& child = canvas->GetChild(i);
        const bool shown = std::find(s.shown->begin(), s.shown->end(), child.name) != s.shown->end();
        if (child.activeSelf() != shown) child.SetActive(shown);
    }
}

void RestoreStart(const StartState& s, tu::Clock& clock, tu::PreferenceStore& prefs) {
    const StartState::Clock& c = s.clock;
    clock.Restore({c.timeScale, c.delta, c.unscaledDelta, c.time, c.fixedTime, c.realTime, c.accumulator,
                   c.frameCount, c.fixedSteps});
    RestorePrefs(s, prefs);
    if (GameManager* gm = GameManager::Instance) {
        gm->Handle_Move = s.handleMove;
        gm->DuplicateMove = s.duplicateMove;
        gm->Rope_Tangled = s.ropeTangled;
        gm->LevelStartRealTime = s.levelStartRealTime;
        // Unset after reading a version 1 file; the flag then keeps the value the game gave it.
        if (gm->InputManager && s.inputEnabled) gm->InputManager->InputEnabled = *s.inputEnabled;
        if (TutorialManager* t = gm->TutorialManager.get()) {
            t->TutorialStep = s.tutorialStep;
            t->IsTutorialCompleted = s.tutorialCompleted;
            t->IsHardKnodeTutorialCompleted = s.knotTutorialCompleted;
            t->IsLockTutorialCompleted = s.lockTutorialCompleted;
        }
    }
    tu::Pointer::Main().Restore({s.pointerX, s.pointerY}, s.pointerDown);
}

void CaptureRemote(Replay& r) {
    const pangolin::RemoteConfig& rc = pangolin::RemoteConfig::GetInstance();
    r.remoteTag = rc.userTag;
    // The map sorts by key, so the order in which the variables were held does not reach the
    // replay.
    r.remote = {rc.variables.begin(), rc.variables.end()};
}

void RestoreRemote(const Replay& r) {
    pangolin::RemoteConfig& rc = pangolin::RemoteConfig::GetInstance();
    rc.Clear();
    // Keys and values are parallel arrays paired by index: {a: 1, b: 2} becomes keys [a, b] and
    // values [1, 2], the same shape ToJson writes under "remote".
    json keys = json::array(), values = json::array();
    for (const auto& [k, v] : r.remote) {
        keys.push_back(k);
        values.push_back(v);
    }
    rc.Init(json{{"tag", r.remoteTag}, {"data", {{"keys", keys}, {"values", values}}}}.dump());
}

}  // namespace replay
