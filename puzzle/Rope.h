#pragma once
// A simulated rope with two or more ends that sit in rod slots: its ends and their initial poses, its
// colour and skins, the chained look, the finishing of a solved rope and the red flash of an
// over-stretched one.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/graphics/Material.h"
#include "platform/tasks/Task.h"

class GameManager;
class Rod;
class RopeActor;
class RopeResizer;
class RopeSolver;
namespace tu {
class RopeRenderer;
class MeshRenderer;
}  // namespace tu

class Rope : public tu::Component {
    TU_COMPONENT(Rope)
public:
    std::vector<tu::Ref<tu::GameObject>> Handles;        // the ends, children of the rope's root
    std::vector<tu::Ref<tu::GameObject>> NormalHandles;  // plain look of each end
    std::vector<tu::Ref<tu::GameObject>> LockedHandles;  // chained look of each end
    bool IsLocked = false;
    tu::Ref<RopeActor> Actor;  // the rope physics actor (on the rope's physics child)
    tu::Ref<RopeResizer> mRopeResizer;
    tu::Ref<tu::RopeRenderer> mChainRenderer;
    tu::Ref<tu::RopeRenderer> mExtrudedRenderer;
    tu::Ref<tu::RopeRenderer> mMeshRenderer;  // the tube's renderer (the extruded renderer itself)
    tu::Material myRopeMaterial;
    glm::vec4 MyColor{1.0f};
    std::vector<glm::vec3> HandleInitialPosses;  // local positions
    std::vector<glm::vec3> HandleInitialRots;    // local Euler angles, degrees
    int RopeIndex = 0;
    bool IsTurningBack = false;
    tu::Ref<RopeSolver> mSolver;
    tu::Ref<GameManager> mGameManager;
    tu::TaskId mColorAnimationRoutine;

    // Chain skin: the link templates and their scale. The chain renderer draws the links along the
    // particles itself, so no link objects are made; colours go to its material.
    std::vector<tu::Ref<tu::GameObject>> LinkTemplates;
    glm::vec3 LinkScale{1.0f};

    bool IsFinished() const { return mIsFinished; }
    int LastGivenIndex() const { return mLastGivenIndex; }
    // The first end's position pulled 12 % towards the origin: where the rope's effects show.
    glm::vec3 EffectPos() const;

    // `solver` is the level's solver object (the parent of every rope and rod).
    void Initialize(GameManager* gameManager, int ropeIndex, tu::GameObject* solver);
    void InitializeHandles();
    void InitializeResizers();
    tu::GameObject* NextHandle(Rod* rod);
    void UpdateColors(glm::vec4 color, bool inGame);
    void CreateChainLinks(const std::vector<tu::Ref<tu::GameObject>>& objects, glm::vec3 linkScale,
                          bool inGame);
    void CreateRopeSkin(const tu::Material& material, bool inGame);
    void GetSmaller();
    void Finish();
    // While a finished rope draws itself in: 0 as it starts, 1 as it vanishes. It brightens towards a
    // glow, so the finish reads on any floor.
    void ShowFinishGlow(float progress);
    void StopControlAndGetack();

private:
    void ResetHandles();
    void SetRendererColors(glm::vec4 color, bool inGame);
    void LockedFinishedActions(glm::vec3 pos);
    tu::Task ColorAnimation();

    bool mIsFinished = false;
    int mLastGivenIndex = -1;
};
