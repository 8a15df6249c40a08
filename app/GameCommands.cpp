// The automation commands that look into the game: its state, the analytics queue, buttons, rods.
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "analytics/Pangolin.h"
#include "app/AdCommands.h"
#include "app/Automation.h"
#include "app/GameApp.h"
#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/input/Pointer.h"
#include "platform/localization/Localization.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/GameModeManager.h"
#include "puzzle/MapItem.h"
#include "puzzle/MapState.h"
#include "puzzle/Path.h"
#include "puzzle/Rod.h"
#include "puzzle/RodGeometry.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SoundManager.h"
#include "puzzle/TutorialManager.h"
#include "puzzle/VibrationsManager.h"
#include "services/CrossAdsManager.h"

using nlohmann::json;

namespace {

// Bounds of the numbers commands take; anything past them is a caller's mistake, answered as such.
constexpr std::int64_t kMaxIndex = std::int64_t(1) << 40;
// Rod commands check this bound before narrowing to int, so the cast cannot change the number.
constexpr std::int64_t kMaxRodName = 1000;

// A rod is finished when nothing sits on it any more or everything on it belongs to finished ropes.
bool RodFinished(const Rod& rod) {
    // A rod without paths, or with only empty ones, falls through to true.
    for (const Path& p : rod.Paths)
        if (p.IsFull()) {
            // A full slot that has no rope to show counts as unfinished, so the rod is not
            // reported done on incomplete data.
            const Rope* rope = p.GetRope();
            if (!rope || !rope->IsFinished()) return false;
        }
    return true;
}

// Slots keep the order of the rod's paths, one entry each, with -1 for an empty slot or a full one
// without a rope. Three paths with rope 2 on the first give [2, -1, -1].
json RodJson(const Rod& rod) {
    json slots = json::array();
    for (const Path& p : rod.Paths) {
        const Rope* rope = p.IsFull() ? p.GetRope() : nullptr;
        slots.push_back(rope ? rope->RopeIndex : -1);
    }
    // The first path speaks for the whole rod. The emptiness test has to come first, because
    // front() on an empty container is undefined.
    bool locked = !rod.Paths.empty() && rod.Paths.front().Locked;
    return {{"name", rod.RodName}, {"slots", slots}, {"locked", locked}, {"finished", RodFinished(rod)}};
}

json RopeJson(const Rope& rope) {
    const RopeActor* actor = rope.Actor.get();
    // JSON has no NaN or infinity, and the library would write them as null; zero keeps both
    // length fields numeric for the reader. A rope without an actor reports zero too.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    return {{"index", rope.RopeIndex},
            {"handles", rope.Handles.size()},
            {"finished", rope.IsFinished()},
            {"length", actor ? finite(actor->CurrentLength()) : 0.0f},
            {"restLength", actor ? finite(actor->RestLength()) : 0.0f}};
}

// Every active text and button, in hierarchy order, by path.
void CollectUi(tu::GameObject& o, json& out) {
    // An inactive object ends the walk here, so its whole subtree is left out.
    if (!o.activeInHierarchy()) return;
    tu::Text* text = o.GetComponent<tu::Text>();
    tu::Button* button = o.GetComponent<tu::Button>();
    if (text || button) {
        json e = {{"path", o.Path()}};
        if (text) e["text"] = text->text;
        if (button) e["interactable"] = button->IsInteractable();
        out.push_back(e);
    }
    // Children follow their parent's own entry, which gives the depth-first order; entries go into
    // the one shared array.
    for (size_t i = 0; i < o.childCount(); ++i) CollectUi(o.GetChild(i), out);
}

// Looks the name up in the scene first and searches the buttons only when that finds nothing.
// Whether the button is active is left to the caller, and when several buttons share a bare name
// the first one listed wins.
tu::Button* FindButton(tu::Scene& scene, const std::string& nameOrPath) {
    tu::GameObject* o = scene.Find(nameOrPath);
    if (!o) {
        // Paths as "state" reports them, or a bare name anywhere active.
        for (tu::Button* b : scene.FindComponents<tu::Button>())
            if (b->gameObject().Path() == nameOrPath || b->gameObject().name == nameOrPath) return b;
        return nullptr;
    }
    // An object that was found but carries no button gives null; the search by path or bare name
    // is not tried in that case.
    return o->GetComponent<tu::Button>();
}

// Inactive rods are passed over, so a hidden rod with the same name cannot be picked instead of
// the visible one.
Rod* FindRod(const LevelManager& levels, int name) {
    for (const auto& r : levels.Rods)
        if (r && r->RodName == name && r->gameObject().activeInHierarchy()) return r.get();
    return nullptr;
}

// Where a finger taps a rod: just below its top, where the rod is widest on screen and nothing of
// the interface covers it.
bool RodScreenPoint(const GameSceneRefs& g, int name, glm::vec2& out) {
    // Missing references are a plain false, so the rod commands answer with an error while there
    // is no level manager or camera.
    Rod* rod = g.levelManager ? FindRod(*g.levelManager, name) : nullptr;
    tu::Camera* camera = g.camera;
    if (!rod || !camera) return false;
    glm::vec3 top = rod->transform().TransformPoint(RodGeometry::kTapPoint);
    glm::vec3 s = camera->WorldToScreenPoint(top);
    // A depth of zero or less means the point is not in front of the camera, where its x and y
    // would be no place to tap. `out` stays untouched on every false return.
    if (s.z <= 0) return false;
    out = {s.x, s.y};
    return true;
}

}  // namespace

// The handlers capture this object and read the game afresh on each call, so the app has to
// outlive the last command handled. Exceptions from missing or mistyped fields are left to
// Automation, which turns them into error answers.
void GameApp::RegisterAutomation(tu::Automation& automation) {
    // The pointer as a finger or the mouse would move it, in layout pixels, applied on the next frames.
    automation.Register("pointer", [](const json& c) {
        const std::string phase = c.at("phase").get<std::string>();
        // Far outside any screen, but always a finite float.
        constexpr double kFar = 1e6;
        // Both numbers are checked before the phase is compared, x first, so a command with a bad
        // x and a bad phase is told about x.
        glm::vec2 p{float(tu::Automation::Number(c, "x", -kFar, kFar)),
                    float(tu::Automation::Number(c, "y", -kFar, kFar))};
        if (phase == "down")
            tu::Pointer::Main().Queue(tu::Pointer::Phase::Down, p);
        else if (phase == "move")
            tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, p);
        else if (phase == "up")
            tu::Pointer::Main().Queue(tu::Pointer::Phase::Up, p);
        else
            return tu::Automation::Error("phase must be down, move or up");
        // An empty object is a full answer here: Automation adds "ok": true.
        return json::object();
    });
    automation.Register("prefs", [this](const json&) {
        // Parsing with exceptions off yields a discarded value on bad text; it is not an object,
        // so the answer is then an empty "prefs".
        json file = json::parse(prefs().Serialize(), nullptr, false);
        json flat = json::object();
        for (const char* section : {"ints", "floats", "strings"})
            if (file.is_object() && file.contains(section))
                for (auto& [k, v] : file[section].items()) flat[k] = v;
        return json{{"prefs", flat}};
    });
    // The attempt in progress (or the last one) to a file of the caller's choosing.
    automation.Register("save_replay", [this](const json& c) {
        // The command is const, and indexing a const JSON object by an absent key is undefined, so
        // contains() must be asked first.
        if (!c.contains("path") || !c["path"].is_string())
            return tu::Automation::Error("path must be a text");
        const std::string path = c["path"].get<std::string>();
        std::string error;
        if (!SaveReplay(path, &error)) return tu::Automation::Error(error);
        return json{{"path", path}};
    });
    automation.Register("state", [this](const json&) {
        // Until the game scene is built only these two fields exist; a reader must not count on
        // the others. Past this line the game manager is known to be there.
        if (!gameLoaded()) return json{{"state", nullptr}, {"levelCreated", false}};
        const GameSceneRefs& g = game();
        GameManager& gm = *g.gameManager;
        LevelManager& levels = *g.levelManager;
        json state;
        tu::GameObject* current = g.stateMachine ? g.stateMachine->currentState() : nullptr;
        tu::Component* stateComponent = nullptr;
        // The loop does not stop at a match, so with several State components on the object the
        // last one names the state.
        if (current)
            for (auto& c : current->components())
                if (dynamic_cast<tu::State*>(c.get())) stateComponent = c.get();
        state["state"] = stateComponent ? json(stateComponent->TypeName()) : json(nullptr);
        state["currentLevel"] = levels.CurrentLevel();
        // Read from the player's store, with 0 when nothing is saved, whereas "currentLevel" comes
        // from the level manager.
        state["lastLevel"] = prefs().GetInt("LastLevel", 0);
        state["levelId"] = levels.GetCurrentLevelID_Index(true);
        state["levelName"] = levels.LevelID();
        state["levelCreated"] = levels.LevelCreated();
        state["coins"] = PlayerPreferences::instance ? PlayerPreferences::instance->GetCoin() : 0.0f;
        state["isChallenge"] = gm.IsChallenge;
        state["handleMove"] = gm.Handle_Move;
        state["duplicateMove"] = gm.DuplicateMove;
        state["ropeTangled"] = gm.Rope_Tangled;
        // Each rope once, in order; the contact manager lists the ropes of every tangled pair.
        std::set<int> tangled;
        // Tangled pairs 1-3 and 3-5 list rope 3 twice, and the set turns that into [1, 3, 5].
        // Without a contact manager the array is empty.
        if (gm.CollisionManager)
            for (int r : gm.CollisionManager->CollidingActors()) tangled.insert(r);
        state["tangled"] = tangled;
        json rods = json::array(), ropes = json::array(), uiList = json::array();
        for (const auto& r : levels.Rods)
            if (r && r->gameObject().activeInHierarchy()) rods.push_back(RodJson(*r));
        // Unlike rods, ropes are not filtered by activity; only null entries are skipped.
        for (const auto& r : levels.Ropes)
            if (r) ropes.push_back(RopeJson(*r));
        for (size_t i = 0; i < engine().scene().rootCount(); ++i) CollectUi(engine().scene().root(i), uiList);
        state["rods"] = rods;
        state["ropes"] = ropes;
        state["ui"] = uiList;
        state["ads"] = AdStateJson(g.adManager);
        // Without a tutorial manager the "tutorial" key is absent altogether, while "map" and
        // "promotion" are always present and null when they do not apply.
        if (TutorialManager* t = gm.TutorialManager.get()) {
            json hand = nullptr;
            // The hand stays null unless it points at a rod and its object exists, so a reader can
            // test it before using x and y.
            if (t->HandRod() >= 0 && t->mHand) {
                const glm::vec2 p = t->mHand->PivotScreenPosition();
                hand = {{"rod", t->HandRod()}, {"x", p.x}, {"y", p.y}};
            }
            state["tutorial"] = {{"step", t->TutorialStep},
                                 {"hand", hand},
                                 {"inputClosed", t->mInputClosed},
                                 {"refusals", t->RefusalCount()}};
        }
        state["settings"] = {
            {"sound", gm.soundManager ? gm.soundManager->soundOn : false},
            {"haptics", gm.VibrationsManager ? gm.VibrationsManager->VibrationsOn : false},
            {"language", tu::Localization::Main().CurrentLanguage()},
            {"cultureCode", tu::Localization::Main().CultureCode()},
        };
        json map = nullptr;
        // The map is reported only while its state is active and enabled; otherwise it stays null.
        if (::MapState* m = g.stateMachine ? g.stateMachine->MapState.get() : nullptr;
            m && m->isActiveAndEnabled()) {
            json passed = json::array(), shown = json::array();
            int here = -1;
            for (const auto& item : m->MapItems()) {
                shown.push_back(item->Level());
                if (item->IsPassed()) passed.push_back(item->Level());
                // The marker's place is told by its parent object, compared by identity. "current"
                // stays -1 when there is no marker or it hangs under none of the listed items.
                if (m->YouAreHere && m->YouAreHere->parent() == &item->gameObject()) here = item->Level();
            }
            map = {{"levels", shown}, {"passed", passed}, {"current", here}};
        }
        state["map"] = map;
        json promotion = nullptr;  // the cross promotion while its view is up
        if (CrossAdsManager* p = gm.CrossAdsManager.get();
            p && p->VideoContent && p->VideoContent->activeInHierarchy())
            promotion = {{"clip", p->LastShowedClipID()},
                         {"picture", p->VideoFrame && p->VideoFrame->activeInHierarchy()},
                         {"pictures", p->VideoPlayer ? p->VideoPlayer->picturesShown() : 0}};
        state["promotion"] = promotion;
        return state;
    });

    automation.Register("events", [](const json& c) {
        // A missing "since" means 0, the start. The lower bound of 0 keeps a negative number from
        // wrapping into a huge size_t.
        size_t since = size_t(tu::Automation::Int(c, "since", 0, kMaxIndex, 0));
        json events = json::array();
        for (const auto& q : pangolin::Pangolin::QueuedSince(since))
            events.push_back({{"url", q.url}, {"data", json::parse(q.data, nullptr, false)}});
        // "next" is meant to be handed back as "since": after an answer with next 5, asking since
        // 5 leaves out what was already read.
        return json{{"events", events}, {"next", pangolin::Pangolin::QueuedTotal()}};
    });

    automation.Register("click", [this](const json& c) {
        const std::string name = c.at("name").get<std::string>();
        tu::Button* b = FindButton(engine().scene(), name);
        // FindButton does not check activity, so it is checked here, after the null test that
        // makes the access valid.
        if (!b || !b->gameObject().activeInHierarchy())
            return tu::Automation::Error("no active button " + name);
        if (!b->IsInteractable()) return tu::Automation::Error("button " + name + " is not interactable");
        // The button is clicked directly during the command, with no pointer event queued, so
        // unlike "tap_rod" it does not wait for later frames.
        b->Click();
        return json::object();
    });

    // Picks an option of an active drop-down list by its text, as a finger would in the opened list.
    automation.Register("select", [this](const json& c) {
        const std::string name = c.at("name").get<std::string>();
        const std::string option = c.at("option").get<std::string>();
        // Only the scene's own lookup is used here, without the search over all components that
        // FindButton falls back on.
        tu::GameObject* o = engine().scene().Find(name);
        tu::Dropdown* list = o ? o->GetComponent<tu::Dropdown>() : nullptr;
        // A non-null list implies a non-null object, which is why the second half may use `o`
        // unchecked.
        if (!list || !o->activeInHierarchy()) return tu::Automation::Error("no active drop-down " + name);
        if (!list->IsInteractable())
            return tu::Automation::Error("drop-down " + name + " is not interactable");
        for (size_t i = 0; i < list->options.size(); ++i) {
            // The text must match exactly, and the first of two equal options is taken. With
            // options "A" and "B", asking for "B" sets and answers 1.
            if (list->options[i].text != option) continue;
            list->SetValue(int(i));
            return json{{"value", int(i)}};
        }
        return tu::Automation::Error("drop-down " + name + " has no option " + option);
    });

    // Only tells where the rod is and queues nothing; a caller can pass the point to "pointer" to
    // build presses and drags of its own.
    automation.Register("rod_point", [this](const json& c) {
        glm::vec2 p;
        if (!RodScreenPoint(game(), int(tu::Automation::Int(c, "rod", 0, kMaxRodName)), p))
            return tu::Automation::Error("no such rod on screen");
        return json{{"x", p.x}, {"y", p.y}};
    });

    // A quick tap: press and release over the rod. The pointer applies them in two consecutive frames of
    // the next advance, as a finger's quick tap arrives.
    automation.Register("tap_rod", [this](const json& c) {
        glm::vec2 p;
        if (!RodScreenPoint(game(), int(tu::Automation::Int(c, "rod", 0, kMaxRodName)), p))
            return tu::Automation::Error("no such rod on screen");
        // The move comes first so that the pointer is already over the rod when the press arrives;
        // the queue order is the order of the gesture.
        tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, p);
        tu::Pointer::Main().Queue(tu::Pointer::Phase::Down, p);
        tu::Pointer::Main().Queue(tu::Pointer::Phase::Up, p);
        // This answer is given before the tap has taken effect; the game must advance before
        // "state" can show its result.
        return json{{"x", p.x}, {"y", p.y}};
    });

    RegisterAdCommands(automation);

    automation.Register("focus", [this](const json& c) {
        // Runs the same path as a focus change of the real window. "focused" must be a JSON
        // boolean: 0 or 1 throws and becomes an error answer.
        SetFocus(c.at("focused").get<bool>());
        return json::object();
    });
}
