#pragma once
// A small real puzzle scene for tests: a solver object holding rods (with their slot anchors and
// capsule colliders) and ropes (real solver actors pinned to their end objects), the controller on an
// inactive holder (so its own start-up never runs) wired to the few managers a test needs, a camera
// and the primary pointer, all driven by Engine::Advance.
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Pointer.h"
#include "platform/runtime/Engine.h"
#include "puzzle/EffectManager.h"
#include "puzzle/InputManager.h"
#include "puzzle/Rod.h"
#include "puzzle/RodGeometry.h"
#include "puzzle/Rope.h"
#include "puzzle/RopeActor.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeResizer.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SolverCollider.h"
#include "puzzle/SoundManager.h"
#include "puzzle/VibrationsManager.h"

namespace puzzletest {

// The rod template's numbers (see puzzle/RodGeometry.h).
constexpr int kSlots = RodGeometry::kSlots;
constexpr float kRodLength = RodGeometry::kLength;
constexpr float kRodBase = RodGeometry::kBaseHeight;
constexpr float kRopeRadius = 0.025f;

class PuzzleScene {
public:
    PuzzleScene();
    ~PuzzleScene();

    tu::Engine engine;
    tu::Scene& scene;
    GameManager* gm = nullptr;
    LevelManager* levels = nullptr;
    tu::GameObject* solverObject = nullptr;
    RopeSolver* solver = nullptr;
    RopeController* controller = nullptr;
    RopeContactManager* contacts = nullptr;
    VibrationsManager* haptics = nullptr;
    SoundManager* sound = nullptr;
    InputManager* input = nullptr;
    tu::Camera* camera = nullptr;

    // A rod standing at `position` (its base), slots along its local +Z turned upright.
    Rod& AddRod(int name, glm::vec3 position);
    // A rope whose ends start at `ends` (world), laid as a sagging path between them; each end is
    // put into the given slot when one is named. Rest length 0 takes `restLength` below.
    Rope& AddRope(int index, const std::vector<glm::vec3>& ends, float restLength);
    // A rope from explicit particle path points (world), pinned at the listed control points.
    Rope& AddRopeAlong(int index, const std::vector<glm::vec3>& path, const std::vector<int>& pinned,
                       float restLength);
    void Put(Rope& rope, int end, Rod& rod, int slot);
    void Step(int physicsSteps = 1);
    // Presses and releases the pointer over the rod's top in one quick tap (two frames).
    glm::vec2 RodPoint(const Rod& rod) const;
    void Tap(const Rod& rod);

    static glm::vec3 Anchor(const Rod& rod, int slot);

private:
    tu::GameObject* mHolder = nullptr;
};

}  // namespace puzzletest
