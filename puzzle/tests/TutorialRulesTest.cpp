// The tutorial's two checks, case by case: which lift and which target each teaching level allows,
// what a finished tutorial, another level or a challenge allows, and the flags a finished move stores.
#include <gtest/gtest.h>

#include <algorithm>

#include "PuzzleScene.h"
#include "economy/PlayerPreferences.h"
#include "platform/prefs/PreferenceStore.h"
#include "puzzle/TutorialManager.h"

using namespace puzzletest;

namespace {

// Start must be called by each test, since it creates the manager only after the saved flags,
// level and challenge mode are in place.
struct Rules : ::testing::Test {
    PuzzleScene s;
    tu::PreferenceStore store;
    TutorialManager* t = nullptr;

    void SetUp() override {
        // The preferences class holds a pointer to this fixture's store, so TearDown clears it
        // before the store is destroyed.
        PlayerPreferences::SetPreferenceStore(&store);
        // These indices are static and outlive a test, so they are set each time to match the
        // level numbers 6 and 20 used below.
        TutorialManager::KnodeTutorialIndex = 6;
        TutorialManager::LockTutorialIndex = 20;
    }
    void TearDown() override { PlayerPreferences::SetPreferenceStore(nullptr); }

    void Start(int level, int knotDone, int lockDone, bool challenge = false) {
        store.SetInt("KnodeTutorial", knotDone);
        store.SetInt("LockTutorial", lockDone);
        s.levels->SetCurrentLevel(level);
        s.gm->IsChallenge = challenge;
        t = &s.scene.CreateObject("Tutorials").AddComponent<TutorialManager>();
        t->Initialize(s.gm);
        t->CheckTutorialLevelStart(level);
    }
};

TEST_F(Rules, EachLevelAllowsOnlyItsRods) {
    struct Case {
        const char* what;
        int level, knotDone, lockDone;
        bool challenge;
        int lift;  // a lift tried first
        bool liftOk;
        int target;  // then a target
        bool targetOk;
    };
    // The two checks are judged separately. In "knot level: no other lift", rod 0 is refused as a
    // lift, yet rod 3 still passes as a target.
    const Case cases[] = {
        {"first level: rod 0 then rod 1", 0, 0, 0, false, 0, true, 1, true},
        {"first level: no other lift", 0, 0, 0, false, 1, false, 0, false},
        {"first level: the end may not go back", 0, 0, 0, false, 0, true, 0, false},
        {"a plain level is free", 3, 0, 0, false, 1, true, 0, true},
        {"knot level once its sequence ends: rod 2 to rod 3", 6, 0, 0, false, 2, true, 3, true},
        {"knot level: no other target", 6, 0, 0, false, 2, true, 1, false},
        {"knot level: no other lift", 6, 0, 0, false, 0, false, 3, true},
        {"knot level done: free", 6, 1, 0, false, 0, true, 1, true},
        {"lock level before the chain is tried: nothing", 20, 1, 0, false, 0, false, 1, true},
        {"lock level done: free", 20, 1, 1, false, 2, true, 0, true},
        {"a challenge is never restricted", 0, 0, 0, true, 1, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.level, c.knotDone, c.lockDone, c.challenge);
        // The knot level's captions close input first; these cases look at the rules after them.
        t->mInputClosed = false;
        // The lift is tried before the target because an accepted lift can move the tutorial to
        // its next step.
        EXPECT_EQ(t->SelectStateTutorial(c.lift), c.liftOk);
        EXPECT_EQ(t->TargetingState(c.target), c.targetOk);
        // All cases share one scene, so each manager is removed before the next Start adds its
        // own.
        s.scene.Destroy(t->gameObject());
    }
}

// Follows the lock lesson through its order: rod 0 is refused, the chained tap opens it, lifting
// it reaches step 3, and only the move to rod 1 completes the lesson.
TEST_F(Rules, TheLockLevelFreesRodZeroOnlyAfterTheChainedTap) {
    Start(20, 1, 0);
    t->mInputClosed = false;
    EXPECT_FALSE(t->SelectStateTutorial(0));
    t->CheckLockTutorial();  // the chained rod refused a lift
    // A wrong lift must not use up the step: rod 0 is still accepted straight after.
    EXPECT_FALSE(t->SelectStateTutorial(2));
    EXPECT_TRUE(t->SelectStateTutorial(0));
    EXPECT_EQ(t->TutorialStep, 3);
    EXPECT_FALSE(t->TargetingState(2));
    // A refused target stores nothing, so quitting at this point would leave the lesson to be done
    // again.
    EXPECT_EQ(store.GetInt("LockTutorial", 0), 0);
    EXPECT_TRUE(t->TargetingState(1));
    EXPECT_EQ(store.GetInt("LockTutorial", 0), 1);
    EXPECT_TRUE(t->IsLockTutorialCompleted);
}

TEST_F(Rules, ARefusedTapBuzzesOnceAndNudgesEvenWhenAskedEveryFrame) {
    Start(0, 0, 0);
    const auto warnings = [] {
        const auto& r = tu::Haptics::Global().Recent();
        return std::count(r.begin(), r.end(), tu::HapticPattern::Warning);
    };
    // Haptics are shared by the whole process, so the check compares against the count before the
    // taps.
    const auto before = warnings();
    // The engine is not advanced between these calls, so all ten refusals fall at the same moment
    // and count as one.
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(t->SelectStateTutorial(1));
    EXPECT_EQ(t->RefusalCount(), 1);
    EXPECT_EQ(warnings(), before + 1);
}

}  // namespace
