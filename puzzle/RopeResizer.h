#pragma once
// Watches a rope's length: reports an over-stretch once until the rope is back under its limit, raises
// the limit once for a rope that keeps hovering at it, and shrinks a solved rope until it vanishes.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameManager;
class Rope;
class RopeActor;

class RopeResizer : public tu::Component {
    TU_COMPONENT(RopeResizer)
public:
    static constexpr float kFinishLength = 0.3f;
    static constexpr float kLimitRelief = 0.025f;

    float mSpeed = 0.2f;
    std::vector<tu::Ref<tu::GameObject>> Handles;  // the end visuals that grow while shrinking
    float RepeatTime = 0.5f;
    int RepeatLimit = 0;
    double mLastAccruedTime = 0;
    int mRepeatCount = 0;
    bool mExpandOnce = false;
    bool mWait = false;
    tu::Ref<Rope> mRope;
    tu::Ref<RopeActor> Actor;  // the physics rope; its ChangeLength is the length cursor
    tu::Ref<GameManager> mGameManager;
    bool mGetSmaller = false;
    float MaxRopeLength = 2.3f;
    float ResizeSpeed = 2.0f;
    // Once the level is passed nothing waits on the ropes any more: the last ones draw themselves in
    // over this long instead, which fills the pause before the confetti.
    float LastFinishSeconds = 1.35f;

    void Initialize(GameManager* gameManager);
    void GetSmaller();

protected:
    void OnCreate() override;
    void Update() override;

private:
    void CheckExpandOnce();
    float mFinishFrom = 0.0f;  // the rest length when the finish began
};
