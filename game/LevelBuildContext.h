#pragma once
// What both level forms need to build themselves: the controller, the lists to fill, the templates,
// the solver object that parents everything, the rod pool and the chain switch.
#include <functional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/pool/BasicPool.h"
#include "platform/tasks/Task.h"

class GameManager;
class Rope;
class Rod;

struct LevelBuildContext {
    GameManager* gameManager = nullptr;
    std::vector<tu::Ref<Rope>>* ropes = nullptr;
    std::vector<tu::Ref<Rod>>* rods = nullptr;
    const std::vector<tu::Ref<Rope>>* ropeTemplates = nullptr;
    const std::vector<tu::Ref<Rope>>* multiHandledRopeTemplates = nullptr;
    tu::GameObject* solver = nullptr;
    tu::BasicPool* rodPool = nullptr;
    bool isLocksRemoved = false;
    std::function<void()> onFinished;
    // Where an animated build reports its task, so taking the level down can stop it.
    tu::TaskId* buildTask = nullptr;
};
