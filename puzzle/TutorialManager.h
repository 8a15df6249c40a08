#pragma once
// The three teaching levels: the first level (one move shown by the pointing hand), the hard-knot level
// (a few captions, then a guided move) and the lock level (the player taps the chained rod, is told why
// it refuses, then is shown the move that frees it). While one of them is pending, the play states ask
// this manager before every lift and every target choice; any other tap is refused gently (a warning
// buzz and a nudge of the hand), never with a move.
//
// The hints point at rods by name and follow the rods on screen (their projected positions, every
// frame), so a level's layout or the camera framing may change without touching the tutorial.
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tasks/Task.h"

class GameManager;
class Rod;
namespace tu {
class Graphic;
class RectTransform;
}  // namespace tu

class TutorialManager : public tu::Component {
    TU_COMPONENT(TutorialManager)
public:
    // Levels (0-based progress) of the knot and the lock tutorials. The level manager sets them from
    // the order list (the positions of level ids 6 and 71; -1 when the list leaves a level out).
    static inline int KnodeTutorialIndex = 6;
    static inline int LockTutorialIndex = 71;

    tu::Ref<GameManager> mGameManager;
    tu::Ref<tu::RectTransform> mHand;
    tu::Ref<tu::GameObject> mKnodText, mLetsUntangleItFirst, mTutorialArrow;
    tu::Ref<tu::GameObject> mLeftHighlight, mRightHighlight;
    tu::Ref<tu::GameObject> mLockText1, mLockText2;
    tu::Ref<tu::GameObject> showMove, objective, solutionBg, shine;

    // The rods each tutorial layout names: the one to lift and the one to drop on (and on the lock
    // level the chained rod the player is asked to tap first).
    int FirstLiftRod = 0, FirstTargetRod = 1;
    int KnotLiftRod = 2, KnotTargetRod = 3;
    int LockChainedRod = 1, LockLiftRod = 0, LockTargetRod = 1;

    // Where on a rod (its own frame) the hand's fingertip and a highlight's centre sit.
    float HandPointHeight = 0.2f;
    // Seconds between two refusals that buzz and nudge (a held finger is asked again every frame).
    float RefusalInterval = 0.5f;

    bool IsTutorialCompleted = false;
    bool IsHardKnodeTutorialCompleted = false;
    bool IsLockTutorialCompleted = false;
    int TutorialStep = 0;
    bool mLockClicked = false;
    bool mInputClosed = false;

    void Initialize(GameManager* gameManager);
    void CheckTutorialLevelStart(int level);
    bool SelectStateTutorial(int rodName);
    bool TargetingState(int rodName);
    void CheckLockTutorial();
    bool IsTutorialLevel() const;
    void NextStep();
    void FinishTutorial();
    void HardTutorialCompleted();
    void LockTutorialCompleted();
    void ResetObjects();

    // The rod the hand points at (-1 while hidden), for the automation's state and for tests.
    int HandRod() const;
    int RefusalCount() const { return mRefusals; }

protected:
    void LateUpdate() override;

private:
    struct Follower {
        tu::Ref<tu::GameObject> object;
        int rod = -1;
    };

    void ActivateTutorialStep();
    void Advance();
    bool Refuse();
    void ShowHandOn(int rod);
    void ShowHighlight(const tu::Ref<tu::GameObject>& highlight, int rod);
    void Place(Follower& f);
    void StopRoutine();
    int CurrentLevel() const;
    bool InChallenge() const;
    Rod* FindRod(int name) const;
    Follower* FollowerOf(const tu::Ref<tu::GameObject>& o);

    tu::Task ShowSolution();
    tu::Task HardTutorialRoutine();
    tu::Task LockTutorialRoutine();
    tu::Task OpenCloseStep(tu::GameObject* step, float sec, bool close);
    tu::Task WaitForLevel();
    float DesignAlpha(const tu::Graphic* g);

    std::vector<Follower> mFollowers;
    std::unordered_map<const tu::Graphic*, float> mDesignAlpha;
    tu::TaskId mRoutine;
    double mLastRefusal = -1e9;
    double mNudgeStart = -1e9;
    int mRefusals = 0;
};
