#pragma once
// The neighbours the play states reach through the controller, looked up once per call with every
// missing piece tolerated (a state may run in a small test scene).
#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "puzzle/InputManager.h"
#include "puzzle/RopeContactManager.h"
#include "puzzle/RopeController.h"
#include "puzzle/RopeSolver.h"
#include "puzzle/SoundManager.h"
#include "puzzle/TutorialManager.h"
#include "puzzle/VibrationsManager.h"

struct PlayContext {
    GameManager* gm = GameManager::Instance;
    RopeController* controller = gm ? gm->RopeController.get() : nullptr;
    GameplayStateMachine* machine = gm ? gm->GameStateMachine.get() : nullptr;
    RopeContactManager* contacts = gm ? gm->CollisionManager.get() : nullptr;
    LevelManager* levels = gm ? gm->LevelManager.get() : nullptr;
    VibrationsManager* haptics = gm ? gm->VibrationsManager.get() : nullptr;
    SoundManager* sound = gm ? gm->soundManager.get() : nullptr;
    TutorialManager* tutorials = gm ? gm->TutorialManager.get() : nullptr;
    InputManager* input = gm && gm->InputManager ? gm->InputManager.get() : InputManager::Main();

    RopeSolver* solver() const { return contacts ? contacts->Solver.get() : nullptr; }
    void SetSolverEnabled(bool on) const {
        if (RopeSolver* s = solver()) s->SetEnabled(on);
    }
    // The tutorial's say on a lift or a target: everything is allowed when there is no tutorial.
    bool MayLift(int rodName) const { return !tutorials || tutorials->SelectStateTutorial(rodName); }
    bool MayTarget(int rodName) const { return !tutorials || tutorials->TargetingState(rodName); }
    void Enter(const tu::Ref<tu::GameObject>& state) const {
        if (machine && state) machine->ChangeState(*state);
    }
};
