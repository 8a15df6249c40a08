#pragma once
// A vertical rod with a fixed stack of slots (index 0 at the bottom). Gives up its top rope end,
// accepts ends into its lowest empty slot, chains its bottom slot, and decides when it is solved.
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"
#include "puzzle/Path.h"

class GameManager;
class RopeController;
class SolverCollider;
class MoveData;
namespace tu {
class MeshRenderer;
}

class Rod : public tu::Component {
    TU_COMPONENT(Rod)
public:
    tu::Ref<GameManager> mGameManager;        // set by Initialize
    tu::Ref<RopeController> mRopeController;  // set by Initialize
    tu::Ref<tu::GameObject> ConfettiEffect;   // particle effect played on every rod at a level pass
    int RodName = 0;                          // identity within the level
    std::vector<Path> Paths;                  // bottom first; the count is fixed by the template
    tu::Ref<tu::MeshRenderer> MeshRenderer;   // the renderer of the active stick skin
    std::vector<tu::Ref<tu::MeshRenderer>> Skins;
    // The finger-sized tap target: a capsule on the rod layer that ropes pass through, wider than the
    // rod by a finger's reach on screen (the camera's framing sizes it).
    tu::Ref<SolverCollider> InputCollider;
    static inline float OutlineValue = 5.0f;

    void Initialize(GameManager* gameManager, RopeController* ropeController, int rodName);
    // The slot whose rope end a tap lifts. A chained end is refused with feedback.
    bool TopElement(Path*& path);
    bool GetEmptyPath(Path*& path);
    // The finish rule; when true it also starts the finishing of the rope.
    bool IsColorFinished();
    void SetLockedHandles(bool isLocked);
    // Animated move of one rope end between two slots of any rods (the same slot lays a new end).
    tu::Task SetPlace(Path* fromPath, Path* toPath);
    void CheckColor();
    void SetSkin(int skinIndex);
    void SetMaterialOutline(float outline);

    static void GetPathInfo(const std::vector<Path*>& fullPaths, int& sameColoredCount, int& handleCount);

private:
    tu::Task DelayedRopeHandle(Path* fromPath, Path* toPath);
    tu::Task ToPlace(std::shared_ptr<MoveData> moveData, Path* toPath);
    void SetMaterialColor(glm::vec4 ropeColor);
};
