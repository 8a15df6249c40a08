#pragma once
// One boot of the real game scene, headless on virtual time, driven by a finger through the camera.
// Shared by the proofs and the shortest-solution search; a tool header, so its members live inline.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelAssets.h"
#include "game/LevelManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/input/Pointer.h"
#include "platform/runtime/Engine.h"
#include "puzzle/InputManager.h"
#include "puzzle/Path.h"
#include "puzzle/Rod.h"
#include "puzzle/RodGeometry.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeResizer.h"
#include "puzzle/RopeSolver.h"
#include "scene/GameScene.h"
#include "scene/testing/GameSession.h"
#include "tools/levelgen/Harness.h"

namespace levelgen {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;
// Level files place every end this close to its slot's anchor, and the game keeps it there.
constexpr float kSlotTolerance = 0.01f;

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline scenetest::GameSessionOptions SessionOptions(const std::vector<std::pair<std::string, json>>& files,
                                                    bool animation) {
    scenetest::GameSessionOptions o;
    o.levelFiles = files;
    o.remote = {{"challenge_mode", "false"},
                {"animation", animation ? "true" : "false"},
                {"level_index", "1,1"},
                {"repeat_max_level", "1"},
                {"move_levels", "false"}};
    o.prefs = {{PreferenceKeys::LastLevel, 1}, {"KnodeTutorial", 1}, {"LockTutorial", 1}};
    return o;
}

// One boot of the game scene with a folder holding just the level under test. The level is stored
// as id 0 and the order list names it at progress 1 (past the first-level tutorial), so the game
// reaches it through its own order and repeat rules.
struct Session : scenetest::GameSession {
    GameSceneRefs& g = game;

    Session(const std::vector<std::pair<std::string, json>>& files, bool animation)
        : GameSession(SessionOptions(files, animation)) {}

    LevelManager& levels() { return *g.levelManager; }

    bool WaitForPlay(double seconds) {
        // A timed level takes input away for its get-ready count on the first step after building.
        AdvanceUntil([this] { return levels().LevelCreated(); }, seconds);
        AdvanceUntil([] { return false; }, 0.2);
        return AdvanceUntil(
            [this] {
                return levels().LevelCreated() && State() == "SelectState" && g.gameManager->InputManager &&
                       g.gameManager->InputManager->InputEnabled;
            },
            seconds);
    }

    // Sorted, distinct pairs of the ropes the contact manager found wound round each other.
    Pairs Tangled() const {
        Pairs out;
        const auto& list = g.gameManager->CollisionManager->CollidingActors();
        for (size_t i = 0; i + 1 < list.size(); i += 2)
            out.push_back({std::min(list[i], list[i + 1]), std::max(list[i], list[i + 1])});
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // Every end of every rope still in play sits on the anchor of the slot that holds it, and the
    // particle the solver pins for that end is there too. A rope whose first or last particle is not
    // pinned has a loose end on the floor, whatever the slots say.
    std::string EndsOutOfSlots() const {
        const tu::physics::Solver& solver = g.solver->solver();
        const auto positions = solver.Positions();
        for (const auto& rope : g.levelManager->Ropes) {
            if (!rope || rope->IsFinished() || !rope->Actor) continue;
            const std::string who = "rope " + std::to_string(rope->RopeIndex);
            const tu::physics::ActorId actor = rope->Actor->actorId();
            const auto particles = solver.ActorParticles(actor);
            if (particles.empty()) return who + " is not in the solver";
            std::vector<int32_t> pinned;
            for (size_t i = 0; i < rope->Handles.size(); ++i) {
                const tu::GameObject* end = rope->Handles[i].get();
                const std::string which = who + " end " + std::to_string(i);
                const Path* slot = nullptr;
                for (const auto& rod : g.levelManager->Rods)
                    if (rod && rod->gameObject().activeInHierarchy())
                        for (const Path& p : rod->Paths)
                            if (p.IsFull() && p.Handle->RopeHandle.get() == end) slot = &p;
                if (!end || !slot || !slot->Target) return which + " is in no slot";
                const glm::vec3 anchor = slot->Target->transform().position();
                if (glm::distance(end->transform().position(), anchor) > kSlotTolerance)
                    return which + " is " +
                           std::to_string(glm::distance(end->transform().position(), anchor)) +
                           " from its slot";
                const int32_t p = solver.AttachmentParticle(actor, int(i));
                if (p < 0 || size_t(p) >= positions.size()) return which + " pins no particle";
                if (glm::distance(positions[size_t(p)], anchor) > kSlotTolerance)
                    return which + " pins a particle " +
                           std::to_string(glm::distance(positions[size_t(p)], anchor)) + " from its slot";
                pinned.push_back(p);
            }
            for (int32_t tip : {particles.front(), particles.back()})
                if (std::find(pinned.begin(), pinned.end(), tip) == pinned.end())
                    return who + " has a free tip at particle " + std::to_string(tip - particles.front()) +
                           " of " + std::to_string(particles.size());
        }
        return {};
    }

    // Runs `seconds` of play and hands back what each contact check of the game found on the way.
    std::vector<Pairs> WatchChecks(double seconds) {
        std::vector<Pairs> found;
        const RopeContactManager& contacts = *g.gameManager->CollisionManager;
        bool waiting = !contacts.IsDone();
        AdvanceUntil([] { return false; }, seconds,
                     [&] {
                         if (!contacts.IsDone()) {
                             waiting = true;
                         } else if (waiting) {
                             waiting = false;
                             found.push_back(Tangled());
                         }
                     });
        return found;
    }

    float StretchShare() {
        float worst = 0;
        for (auto& r : levels().Ropes) {
            if (!r || r->IsFinished() || !r->Actor || !r->mRopeResizer) continue;
            worst = std::max(worst, r->Actor->CurrentLength() / r->mRopeResizer->MaxRopeLength);
        }
        return worst;
    }

    float MaxSpeed() {
        float v = 0;
        for (auto& r : levels().Ropes) {
            if (!r || !r->Actor) continue;
            tu::physics::RopeSolverData d = r->Actor->GetSolverValues();
            for (const glm::vec3& u : d.Velocities) v = std::max(v, glm::length(u));
        }
        return v;
    }

    bool Landed() {
        const std::string s = State();
        return (s == "SelectState" || s == "GameOverState" || s == "SecondChanceState") &&
               g.gameManager->RopeController->IsAllDone();
    }

    std::optional<glm::vec2> RodOnScreen(int rodName) {
        Rod* rod = FindRod(rodName);
        if (!rod || !g.camera) return std::nullopt;
        glm::vec3 top = rod->transform().TransformPoint(RodGeometry::kTapPoint);
        glm::vec3 s = g.camera->WorldToScreenPoint(top);
        if (s.z <= 0) return std::nullopt;
        return glm::vec2(s.x, s.y);
    }

    // Tap the source, wait for the lift (and `pause` seconds more, the end held up), tap the target,
    // wait until the end has landed and the game has checked the rods.
    std::string PlayMove(Move m, double pause = 0) {
        if (!Tap(m.from)) return "rod " + std::to_string(m.from) + " is not on screen";
        if (!AdvanceUntil([this] { return State() == "TargetingState"; }, 4.0))
            return "tapping rod " + std::to_string(m.from) + " lifted nothing (state " + State() + ")";
        if (pause > 0) AdvanceUntil([] { return false; }, pause);
        if (!Tap(m.to)) return "rod " + std::to_string(m.to) + " is not on screen";
        if (!AdvanceUntil([this] { return Landed(); }, 6.0))
            return "the end lifted from rod " + std::to_string(m.from) + " did not land on rod " +
                   std::to_string(m.to) + " (state " + State() + ")";
        return {};
    }

    // Press on the source and keep the finger down until the end is up, slide over the target, hold
    // there `pause` seconds (the end creeping after the finger), release.
    std::string DragMove(Move m, double pause = 0) {
        const auto from = RodOnScreen(m.from), to = RodOnScreen(m.to);
        if (!from) return "rod " + std::to_string(m.from) + " is not on screen";
        if (!to) return "rod " + std::to_string(m.to) + " is not on screen";
        tu::Pointer& finger = tu::Pointer::Main();
        finger.Queue(tu::Pointer::Phase::Move, *from);
        finger.Queue(tu::Pointer::Phase::Down, *from);
        if (!AdvanceUntil([this] { return State() == "HoldState"; }, 4.0)) {
            finger.Queue(tu::Pointer::Phase::Up, *from);
            return "pressing rod " + std::to_string(m.from) + " lifted nothing (state " + State() + ")";
        }
        finger.Queue(tu::Pointer::Phase::Move, *to);
        AdvanceUntil([] { return false; }, std::max(pause, kFrame));
        finger.Queue(tu::Pointer::Phase::Up, *to);
        if (!AdvanceUntil([this] { return Landed(); }, 6.0))
            return "the end dragged from rod " + std::to_string(m.from) + " did not land on rod " +
                   std::to_string(m.to) + " (state " + State() + ")";
        return {};
    }

    // One move at a pace: the wait since the last landing, then taps or a drag.
    std::string PlayMoveAt(Move m, const Pace& pace) {
        if (pace.gap > 0) AdvanceUntil([] { return false; }, pace.gap);
        return pace.drag ? DragMove(m, pace.hold) : PlayMove(m, pace.hold);
    }

    // The slot contents the rules see now, by rod position: ends of finishing ropes are gone already.
    SlotState LiveSlots() {
        SlotState s;
        const auto& rods = levels().Rods;
        s.rods.resize(rods.size());
        s.locked.assign(rods.size(), false);
        s.closed.assign(rods.size(), false);
        int ropes = 0;
        for (const auto& r : levels().Ropes)
            if (r) ropes = std::max(ropes, r->RopeIndex + 1);
        s.ropeEnds.assign(size_t(ropes), 2);
        for (const auto& r : levels().Ropes)
            if (r && r->RopeIndex >= 0) s.ropeEnds[size_t(r->RopeIndex)] = int(r->Handles.size());
        std::vector<int> seen(size_t(ropes), 0);
        for (size_t i = 0; i < rods.size(); ++i) {
            if (!rods[i]) continue;
            s.locked[i] = !rods[i]->Paths.empty() && rods[i]->Paths[0].Locked;
            for (const Path& p : rods[i]->Paths) {
                const Rope* rope = p.IsFull() ? p.GetRope() : nullptr;
                if (!rope || rope->IsFinished() || rope->RopeIndex < 0 || rope->RopeIndex >= ropes) continue;
                s.rods[i].push_back({rope->RopeIndex, seen[size_t(rope->RopeIndex)]++});
            }
        }
        return s;
    }

    std::vector<int> RodNames() {
        std::vector<int> names;
        for (const auto& r : levels().Rods) names.push_back(r ? r->RodName : -1);
        return names;
    }
};

// The level as the one file of a session's folder: id 0, the id the session's order names.
inline json LevelFile(const LoadedLevel& level) {
    LoadedLevel copy = level;
    copy.GameModeInfo.LevelID_Index = 0;
    return LevelAssets::ToJson(copy);
}

}  // namespace levelgen
