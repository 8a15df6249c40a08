/*
 * Checks the tween manager itself: easing, value types, delays, callbacks, loops, time scale,
 * handles, kills and links to owners. Most tests animate a local variable through the fixture's
 * manager, step frames of a chosen length and compare the value and the callbacks seen. The
 * manager writes through the pointer it was given, so a local has to outlive its tween or the
 * tween has to end first. Handles stay usable after their tween is gone, and several tests rely on
 * that to ask whether it is still active.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/tests/TweenFixture.h"

using namespace tu;
using tu::testing::Host;

namespace {

class TweenTest : public tu::testing::TweenFixture {};

TEST_F(TweenTest, EveryEaseLandsExactlyOnTheEndAndFollowsItsCurve) {
    for (int e = int(Ease::Linear); e < int(Ease::Count); ++e) {
        const Ease ease = Ease(e);
        SCOPED_TRACE(std::string(EaseName(ease)));
        float value = 0.1f;
        Tween t = tweens.To(&value, 0.7f, 0.5).SetEase(ease);
        // Half of the 0.5 s duration passes in one frame, so the curve is sampled at exactly 0.5.
        Frame(0.25);
        EXPECT_NEAR(value, 0.1f + 0.6f * Evaluate(ease, 0.5f), 1e-5f);
        Frame(0.25);
        // Compared exactly: the last step has to give the end value itself, without the rounding
        // that 0.1 + 0.6 could bring.
        EXPECT_EQ(value, 0.7f);
        EXPECT_FALSE(t.IsActive());
    }
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, TheDefaultEaseIsOutQuad) {
    float value = 0;
    tweens.To(&value, 4.0f, 1.0);
    Run(0.5, 0.25);
    // Out-quad at half time is 1 - 0.5 * 0.5 = 0.75, and 0.75 of 4 is 3.
    EXPECT_NEAR(value, 3.0f, 1e-5f);
}

TEST_F(TweenTest, EveryValueTypeReachesItsEnd) {
    glm::vec2 v2(0);
    glm::vec3 v3(1, 2, 3);
    glm::vec4 color(1, 1, 1, 1);
    // glm takes w first, so this is the identity rotation.
    glm::quat q(1, 0, 0, 0);
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    tweens.To(&v2, glm::vec2(3, -4), 0.3);
    tweens.To(&v3, glm::vec3(-1, 0, 9), 0.3);
    tweens.To(&color, glm::vec4(1, 0.5f, 0, 0.4f), 0.3);
    tweens.To(&q, turned, 0.3);
    Run(0.3);
    EXPECT_EQ(v2, glm::vec2(3, -4));
    EXPECT_EQ(v3, glm::vec3(-1, 0, 9));
    EXPECT_EQ(color, glm::vec4(1, 0.5f, 0, 0.4f));
    EXPECT_EQ(q, turned);
}

TEST_F(TweenTest, RotationsTurnTheShortWay) {
    glm::quat q(1, 0, 0, 0);
    // 350 degrees about y is 10 degrees the other way: halfway is -5, not 175.
    tweens.To(&q, glm::angleAxis(glm::radians(350.0f), glm::vec3(0, 1, 0)), 1.0).SetEase(Ease::Linear);
    Run(0.5, 0.25);
    const glm::vec3 forward = q * glm::vec3(0, 0, 1);
    // With x as the first argument and z as the second, atan2 gives the turn about y, signed, so
    // going the long way would show as 175.
    EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), -5.0f, 1e-3f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenTheTweenBegins) {
    float value = 0;
    int starts = 0;
    tweens.To(&value, 10.0f, 1.0).SetDelay(0.5).SetEase(Ease::Linear).OnStart([&] { ++starts; });
    Run(0.25);
    EXPECT_EQ(value, 0.0f);
    value = 6;  // moved by someone else during the delay: the tween starts from here
    // The delay is used up here, at 0.5 s, and this is when the start value 6 is read.
    Run(0.25);
    EXPECT_EQ(starts, 1);
    Run(0.5);
    // Half of the way from 6 to 10 is 8; a start captured at creation would give 5.
    EXPECT_NEAR(value, 8.0f, 1e-4f);
    Run(0.5);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, CallbacksFireInOrderAndCompletionOnce) {
    float value = 0;
    std::vector<std::string> log;
    int updates = 0;
    Tween t = tweens.To(&value, 1.0f, 0.1)
                  .OnStart([&] { log.push_back("start"); })
                  .OnUpdate([&] { ++updates; })
                  .OnStepComplete([&] { log.push_back("step"); })
                  .OnComplete([&] { log.push_back("complete"); })
                  .OnKill([&] { log.push_back("kill"); });
    // Runs well past the 0.1 s duration, so a completion that fired again on later frames would
    // show in the log.
    Run(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "step", "complete", "kill"}));
    EXPECT_EQ(updates, 6);  // 0.1 s at 60 frames per second
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RelativeAndFromTweens) {
    struct Case {
        const char* name;
        float initial;
        float given;
        int mode;  // 0 relative, 1 From(), 2 From(value), 3 From() relative
        float atStart, atEnd;
    };
    // With a current value of 3 and a given 2, the relative tween runs from 3 to 5, and the
    // relative From runs the same stretch backwards. The plain From treats the given 8 as the
    // start and the current 3 as the end.
    const Case cases[] = {
        {"relative end", 3, 2, 0, 3, 5},
        {"from the given value back to the current", 3, 8, 1, 8, 3},
        {"from an explicit start to the given end", 3, 8, 2, -1, 8},
        {"from an offset back to the current", 3, 2, 3, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = c.initial;
        Tween t = tweens.To(&value, c.given, 1.0);
        if (c.mode == 0) t.SetRelative();
        if (c.mode == 1) t.From();
        if (c.mode == 2) t.From(-1.0f);
        if (c.mode == 3) t.SetRelative().From();
        if (c.mode != 0) {
            EXPECT_EQ(value, c.atStart);  // From jumps at once
        }
        // A frame of no length begins the tween without advancing it, so the start value can be
        // checked for the relative case too.
        Frame(0);
        EXPECT_EQ(value, c.atStart);
        Run(1.0);
        EXPECT_EQ(value, c.atEnd);
    }
}

TEST_F(TweenTest, ZeroDurationLandsAtTheFirstUpdate) {
    float value = 0;
    int completes = 0;
    tweens.To(&value, 5.0f, 0.0).OnComplete([&] { ++completes; });
    // Creating the tween writes nothing, even with no duration; the value changes in the manager's
    // update.
    EXPECT_EQ(value, 0.0f);
    // No time passes in this frame, yet the tween both lands and completes.
    Frame(0);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, FloatHandsItsValueToTheCallback) {
    std::vector<float> seen;
    tweens.Float(0, 100, 1.0, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Run(1.0, 0.25);
    // Four frames give 25, 50, 75 and 100, with no call for the starting 0. The assert stops the
    // test before seen is indexed at a wrong size.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[0], 25.0f, 1e-4f);
    EXPECT_EQ(seen.back(), 100.0f);
}

// ---- loops ----

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    struct Case {
        LoopType type;
        int loops;
        double at;
        float expected;
    };
    // A yoyo at 1.25 is a quarter into its backward cycle, so it reads 0.75, and after two cycles
    // it rests at 0. An incremental loop starts each cycle where the last one ended: at 1.5 it is
    // halfway from 1 to 2.
    const Case cases[] = {
        {LoopType::Restart, 3, 1.25, 0.25f},   {LoopType::Restart, 3, 3.0, 1.0f},
        {LoopType::Yoyo, 2, 0.75, 0.75f},      {LoopType::Yoyo, 2, 1.25, 0.75f},
        {LoopType::Yoyo, 2, 2.0, 0.0f},        {LoopType::Yoyo, 3, 3.0, 1.0f},
        {LoopType::Incremental, 3, 1.5, 1.5f}, {LoopType::Incremental, 3, 3.0, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.type) << " x" << c.loops << " at " << c.at);
        float value = 0;
        int steps = 0, completes = 0;
        tweens.To(&value, 1.0f, 1.0)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completes; });
        Run(c.at, 0.05);
        EXPECT_NEAR(value, c.expected, 1e-4f);
        // One step per whole cycle, the final one included: 1.25 s gives 1 and 3.0 s gives 3.
        EXPECT_EQ(steps, int(c.at + 1e-9));
        EXPECT_EQ(completes, c.at >= c.loops ? 1 : 0);
        // The tween holds a pointer to value and its callbacks refer to the counters, all of which
        // end with this iteration.
        Run(c.loops);  // let it finish before the next case
    }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    float value = 0;
    int steps = 0;
    bool completed = false;
    Tween t = tweens.To(&value, 1.0f, 0.5)
                  .SetLoops(-1, LoopType::Yoyo)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { completed = true; });
    // 50.25 s is 100.5 cycles of 0.5 s; stopping mid-cycle keeps the count of 100 away from a
    // boundary where rounding could tip it.
    Run(50.25, 0.05);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(t.CompletedLoops(), 100);
    EXPECT_TRUE(std::isinf(t.Duration()));
    t.Complete();  // there is no end to jump to
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, AStallOverManyCyclesStaysBoundedAndInPhase) {
    float value = 0;
    int steps = 0;
    Tween t =
        tweens.To(&value, 1.0f, 1.0).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] {
            ++steps;
        });
    // Hands both time steps straight to the manager, past the clock, to imitate one enormous
    // frame.
    tweens.Update(1e6 + 0.25, 1e6 + 0.25);  // an even number of cycles later, a quarter into the next
    EXPECT_NEAR(value, 0.25f, 1e-3f);
    // A million cycles went by, but the step callback may run at most 64 times for one update.
    EXPECT_LE(steps, 64);
    EXPECT_TRUE(t.IsPlaying());
}

// ---- time ----

TEST_F(TweenTest, RealTimeTweensRunWhileGameTimeIsStopped) {
    float game = 0, real = 0;
    tweens.To(&game, 1.0f, 1.0);
    // SetUpdate(true) puts this tween on real time, which the clock's time scale does not touch.
    tweens.To(&real, 1.0f, 1.0).SetUpdate(true);
    clock.SetTimeScale(0);
    Run(1.0);
    EXPECT_EQ(game, 0.0f);
    EXPECT_EQ(real, 1.0f);
    clock.SetTimeScale(2);
    // At double speed half a real second is one second of game time, enough for the whole tween
    // that had stood still until now.
    Run(0.5);
    EXPECT_EQ(game, 1.0f);
}

TEST_F(TweenTest, PausePlayAndRestart) {
    float value = 0;
    // Without this the tween would be released on completion, and Restart and Goto below would
    // have nothing to act on.
    Tween t = tweens.To(&value, 1.0f, 1.0).SetEase(Ease::Linear).SetAutoKill(false);
    Run(0.5);
    t.Pause();
    Run(0.5);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    // Together with the half second before the pause this makes the full duration; the paused time
    // does not count.
    Run(0.5);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(t.IsComplete());
    Run(1.0);
    EXPECT_TRUE(t.IsActive());  // kept: auto kill is off
    t.Restart();
    // Restart writes the start value at once, with no frame in between, and sets the finished
    // tween playing again.
    EXPECT_EQ(value, 0.0f);
    Run(0.25);
    EXPECT_NEAR(value, 0.25f, 1e-4f);
    // Goto takes a time in seconds and also writes the value immediately.
    t.Goto(0.75);
    EXPECT_NEAR(value, 0.75f, 1e-4f);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

// ---- kill ----

TEST_F(TweenTest, KillByHandleStopsWithOrWithoutCompleting) {
    float a = 0, b = 0;
    std::vector<std::string> log;
    Tween ta = tweens.To(&a, 1.0f, 1.0).OnComplete([&] { log.push_back("a complete"); }).OnKill([&] {
        log.push_back("a kill");
    });
    Tween tb = tweens.To(&b, 1.0f, 1.0).OnComplete([&] { log.push_back("b complete"); }).OnKill([&] {
        log.push_back("b kill");
    });
    Run(0.5);
    const float stopped = a;
    ta.Kill();
    // Passing true first jumps to the end value and fires OnComplete, then OnKill; the plain kill
    // above leaves the value where it was and fires only OnKill.
    tb.Kill(true);
    EXPECT_EQ(b, 1.0f);
    Run(1.0);
    EXPECT_EQ(a, stopped);
    EXPECT_EQ(log, (std::vector<std::string>{"a kill", "b complete", "b kill"}));
    ta.Kill();  // a dead handle is harmless
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweenTest, AStaleHandleNeverTouchesTheTweenThatReusedItsSlot) {
    float a = 0, b = 0;
    Tween old = tweens.To(&a, 1.0f, 0.1);
    // Twice the duration, so the first tween has ended and its slot is free.
    Run(0.2);
    Tween fresh = tweens.To(&b, 1.0f, 1.0);
    // Makes sure the slot really was reused. Since the index is the same, the old handle must be
    // told apart by something else in the id, otherwise the calls below would kill or pause the
    // new tween.
    EXPECT_EQ(old.id().index, fresh.id().index);
    old.Kill();
    old.Pause();
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
}

TEST_F(TweenTest, AHandleThatOutlivesItsManagerIsHarmless) {
    float value = 0;
    Tween kept;
    {
        TweenManager gone;
        kept = gone.To(&value, 1.0f, 1.0);
        EXPECT_TRUE(kept.IsActive());
    }
    // A new manager may sit at the same address and hand out the same first id.
    TweenManager next;
    Tween fresh = next.To(&value, 2.0f, 1.0);
    // The ids are equal, so comparing ids cannot protect the new tween; the old handle has to know
    // that its manager is gone, which the null manager shows.
    EXPECT_EQ(fresh.id(), kept.id());
    EXPECT_EQ(kept.manager(), nullptr);
    kept.Kill();
    // Even setting a callback on a dead handle must be ignored and must not reach the new tween.
    kept.OnComplete([] {});
    EXPECT_FALSE(kept.IsActive());
    EXPECT_TRUE(fresh.IsActive());
}

TEST_F(TweenTest, KillByTargetFindsOnlyThatTargetsTweens) {
    GameObject& a = scene.CreateObject("a");
    GameObject& b = scene.CreateObject("b");
    float x = 0, y = 0, z = 0;
    // The last argument names the object the tween belongs to, separate from the variable it
    // writes; killing by target goes by that object.
    tweens.To(&x, 1.0f, 1.0, &a);
    tweens.To(&y, 1.0f, 1.0, &a);
    tweens.To(&z, 1.0f, 1.0, &b);
    Run(0.5);
    EXPECT_TRUE(tweens.IsTweening(a));
    // Returns how many tweens it ended. With true both values jump from midway to 1.
    EXPECT_EQ(tweens.Kill(a, true), 2);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_FALSE(tweens.IsTweening(a));
    EXPECT_TRUE(tweens.IsTweening(b));
    EXPECT_EQ(tweens.Kill(a), 0);
    tweens.KillAll();
    EXPECT_EQ(tweens.activeCount(), 0u);
    const float stopped = z;
    Run(0.5);
    EXPECT_EQ(z, stopped);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweensWhileTheyRun) {
    float a = 0, b = 0, c = 0;
    Tween tb = tweens.To(&b, 1.0f, 1.0);
    Tween tc;
    // This runs inside the manager's update, so the manager must cope with its tweens being
    // removed and added while it goes through them. The two handles are captured by reference and
    // therefore declared before it.
    tweens.To(&a, 1.0f, 0.5).OnComplete([&] {
        tb.Kill();
        tc = tweens.To(&c, 1.0f, 0.5).SetEase(Ease::Linear);
    });
    Tween self = tweens.To(&a, 1.0f, 0.25);
    // The tween ends itself from its own update callback, on the first frame that updates it.
    self.OnUpdate([&] { self.Kill(); });
    Run(0.5);
    EXPECT_FALSE(tb.IsActive());
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(c, 0.0f);  // made during the pass: it runs from the next frame
    // A quarter second into the new tween's half second, so the linear value is 0.5; time spent
    // before its creation is not counted.
    Frame(0.25);
    EXPECT_NEAR(c, 0.5f, 1e-4f);
}

// ---- life ----

TEST_F(TweenTest, ALinkedTweenDiesWhenItsOwnerLeavesOrIsDestroyed) {
    struct Case {
        const char* name;
        int action;  // 0 deactivate, 1 deactivate and reactivate in the same frame, 2 destroy, 3 deactivate
                     // parent
    };
    for (const Case c : {Case{"deactivated", 0}, Case{"away and back", 1}, Case{"destroyed", 2},
                         Case{"parent deactivated", 3}}) {
        SCOPED_TRACE(c.name);
        GameObject& parent = scene.CreateObject("parent");
        GameObject& go = scene.CreateObject("owner", &parent);
        Host& owner = go.AddComponent<Host>();
        float value = 0;
        bool killed = false;
        Tween t = tweens.To(&value, 1.0f, 1.0).SetLink(owner).OnKill([&] { killed = true; });
        Run(0.25);
        const float stopped = value;
        if (c.action == 0) go.SetActive(false);
        // Off and on again before the next update: the owner looks active by then, so checking its
        // state in the update would not be enough to notice that it had left.
        if (c.action == 1) {
            go.SetActive(false);
            go.SetActive(true);
        }
        if (c.action == 2) scene.Destroy(go);
        if (c.action == 3) parent.SetActive(false);
        Run(1.0);
        // The value has not moved since the action, so the kill neither completed the tween nor
        // let one more step through.
        EXPECT_EQ(value, stopped);
        EXPECT_TRUE(killed);
        EXPECT_FALSE(t.IsActive());
        // Destroying the parent and running a frame clears this case's objects away before the
        // next one builds its own.
        scene.Destroy(parent);
        Frame();
    }
}

TEST_F(TweenTest, ATweenLinkedToAnInactiveOwnerNeverRuns) {
    GameObject& go = scene.CreateObject("owner");
    Host& owner = go.AddComponent<Host>();
    go.SetActive(false);
    float value = 0;
    Tween t = tweens.To(&value, 1.0f, 1.0).SetLink(owner);
    // Reactivating the owner does not bring the tween back: linking to an inactive owner has
    // already decided its end.
    go.SetActive(true);
    Run(1.0);
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, ATweenOnADestroyedObjectStopsInsteadOfWritingIntoIt) {
    GameObject& go = scene.CreateObject("coin");
    bool completed = false, killed = false;
    Tween t =
        Tweens::LocalMove(go.transform(), {1, 2, 3}, 1.0).OnComplete([&] { completed = true; }).OnKill([&] {
            killed = true;
        });
    Run(0.25);
    scene.Destroy(go);
    Frame();  // the object's memory is released at the end of this frame
    // Frames after the release would write into freed memory if the tween had kept running.
    Run(1.0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(killed);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, ControlsOnATweenInsideASequenceAreRefusedWithALine) {
    LogCapture log;
    float value = 0;
    Tween inner = tweens.To(&value, 1.0f, 1.0);
    // From here the sequence drives the inner tween, and its own handle can no longer control it.
    Sequence s = tweens.CreateSequence().Append(inner);
    inner.Pause();
    EXPECT_TRUE(log.Contains("played by its sequence"));
    inner.SetDelay(1);
    EXPECT_TRUE(log.Contains("already placed in a sequence"));
    Run(1.0);
    // Shows that the refused calls had no effect: a pause or a one second delay would have left
    // the value short of 1. The inner tween and the sequence end together.
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

}  // namespace
