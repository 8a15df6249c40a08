/*
 * Plays sequences through the fixture's simulated frames and checks when callbacks fire, how
 * often, and what values are left behind. Timing tests hang Mark callbacks on tweens and
 * sequences; these append to a shared event list, which TimeOf and CountOf search afterwards.
 * Other tests count with local variables or read the driven values directly. Most place their
 * checks at moments where the expected value can be worked out by hand from linear easing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/tests/TweenFixture.h"

using namespace tu;

namespace {

// Records when things happen, in game seconds since the test began.
class SequenceTest : public tu::testing::TweenFixture {
protected:
    // The time stored is the clock's at the frame that fires the callback, not the item's exact
    // place on the timeline. The callback keeps a pointer to the fixture, so it must not outlive
    // the test.
    std::function<void()> Mark(std::string what) {
        return [this, what] { events.push_back({what, clock.time()}); };
    }
    // Gives the first occurrence only, or -1 if there was none, so tests pair it with CountOf to
    // catch repeats.
    double TimeOf(const std::string& what) const {
        for (const auto& e : events)
            if (e.what == what) return e.time;
        return -1;
    }
    int CountOf(const std::string& what) const {
        int n = 0;
        for (const auto& e : events) n += e.what == what;
        return n;
    }
    Tween Track(float* value, double duration, const std::string& name) {
        return tweens.To(value, 1.0f, duration)
            .SetEase(Ease::Linear)
            .OnStart(Mark(name + " start"))
            .OnComplete(Mark(name + " end"));
    }

    struct Event {
        std::string what;
        double time;
    };
    std::vector<Event> events;
};

TEST_F(SequenceTest, AppendJoinInsertAndIntervalsPlaceItemsInTime) {
    float a = 0, b = 0, c = 0, d = 0, e = 0;
    Sequence s = tweens.CreateSequence();
    s.Append(Track(&a, 1.0, "a"))           // 0 .. 1
        .Join(Track(&b, 0.5, "b"))          // 0 .. 0.5
        .AppendInterval(0.5)                // 1 .. 1.5 nothing
        .Append(Track(&c, 1.0, "c"))        // 1.5 .. 2.5
        .Insert(0.25, Track(&d, 0.5, "d"))  // 0.25 .. 0.75
        .Join(Track(&e, 0.25, "e"))         // joins d: 0.25 .. 0.5
        .InsertCallback(1.25, Mark("in the gap"))
        .AppendCallback(Mark("last"))
        .OnComplete(Mark("sequence end"));
    // The appended parts set the length: 1.0 + 0.5 + 1.0. The inserted d ends at 0.75, inside that
    // span, and adds nothing.
    EXPECT_DOUBLE_EQ(s.Duration(), 2.5);
    Run(3.0, 0.05);
    // Items at 0 are seen by the first step and so recorded at 0.05; the later times fall on frame
    // boundaries and are recorded as they are.
    const struct {
        const char* what;
        double time;
    } expected[] = {
        {"a start", 0.05}, {"b start", 0.05}, {"b end", 0.5},        {"d start", 0.25},    {"d end", 0.75},
        {"e start", 0.25}, {"e end", 0.5},    {"a end", 1.0},        {"in the gap", 1.25}, {"c start", 1.5},
        {"c end", 2.5},    {"last", 2.5},     {"sequence end", 2.5},
    };
    for (const auto& x : expected) {
        SCOPED_TRACE(x.what);
        EXPECT_NEAR(TimeOf(x.what), x.time, 1e-6);
        EXPECT_EQ(CountOf(x.what), 1);
    }
    for (float v : {a, b, c, d, e}) EXPECT_EQ(v, 1.0f);
    // Tweens kill themselves on completion by default, which makes the handle inactive.
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, PrependMovesEverythingLater) {
    float a = 0, b = 0;
    Sequence s = tweens.CreateSequence();
    s.Append(Track(&a, 1.0, "a"))
        .Prepend(Track(&b, 0.5, "b"))
        .PrependInterval(0.25)
        .InsertCallback(0, Mark("zero"));
    // 0.25 + 0.5 + 1.0: the interval prepended last comes first, b starts at 0.25 and a at 0.75.
    // The callback is inserted after both prepends, so nothing shifts it from 0.
    EXPECT_DOUBLE_EQ(s.Duration(), 1.75);
    Run(2.0, 0.05);
    EXPECT_NEAR(TimeOf("zero"), 0.05, 1e-6);  // fired by the first step
    EXPECT_NEAR(TimeOf("b start"), 0.25, 1e-6);
    EXPECT_NEAR(TimeOf("a start"), 0.75, 1e-6);
    EXPECT_NEAR(TimeOf("a end"), 1.75, 1e-6);
}

TEST_F(SequenceTest, ChainedTweensOfOneValueEachStartWhereTheLastEnded) {
    GameObject& go = scene.CreateObject("coin");
    Transform& t = go.transform();
    Sequence s = tweens.CreateSequence();
    s.Append(Tweens::LocalMove(t, {1, 0, 0}, 0.5).SetEase(Ease::Linear))
        .Append(Tweens::LocalMove(t, {1, 2, 0}, 0.5).SetEase(Ease::Linear));
    Run(0.75);
    // The second move is half done at 0.75. Its start is read when it begins, at x = 1; had it
    // been read at creation, x would be 0.5 here.
    EXPECT_NEAR(t.localPosition.x, 1.0f, 1e-5f);
    EXPECT_NEAR(t.localPosition.y, 1.0f, 1e-5f);
    Run(0.25);
    EXPECT_EQ(t.localPosition, glm::vec3(1, 2, 0));
}

TEST_F(SequenceTest, ASequenceInsideASequence) {
    float a = 0, b = 0, c = 0;
    Sequence inner = tweens.CreateSequence();
    inner.Append(Track(&a, 0.5, "a")).Append(Track(&b, 0.5, "b"));
    Sequence outer = tweens.CreateSequence();
    outer.AppendInterval(0.5).Append(inner).Append(Track(&c, 0.5, "c"));
    // The inner sequence counts as one item of length 1.0, filling 0.5 to 1.5, and c follows it.
    EXPECT_DOUBLE_EQ(outer.Duration(), 2.0);
    Run(2.0, 0.05);
    EXPECT_NEAR(TimeOf("a start"), 0.5, 1e-6);
    EXPECT_NEAR(TimeOf("b start"), 1.0, 1e-6);
    EXPECT_NEAR(TimeOf("c end"), 2.0, 1e-6);
    EXPECT_EQ(a + b + c, 3.0f);
}

TEST_F(SequenceTest, OneHugeStepRunsEveryItemOnceInOrder) {
    float a = 0, b = 0;
    std::vector<std::string> order;
    Sequence s = tweens.CreateSequence();
    s.AppendCallback([&] { order.push_back("0"); })
        .Append(tweens.To(&a, 1.0f, 1.0).OnComplete([&] { order.push_back("a"); }))
        .AppendCallback([&] { order.push_back("1"); })
        .Append(tweens.To(&b, 1.0f, 1.0).OnComplete([&] { order.push_back("b"); }))
        .OnComplete([&] { order.push_back("end"); });
    // One step longer than the whole two seconds must still visit items in time order, so a
    // finishes before the callback placed at its end.
    tweens.Update(10, 10);
    EXPECT_EQ(order, (std::vector<std::string>{"0", "a", "1", "b", "end"}));
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(SequenceTest, APulseLoopsForeverOnRealTime) {
    GameObject& dot = scene.CreateObject("dot");
    Transform& t = dot.transform();
    Sequence pulse = tweens.CreateSequence();
    pulse.Append(Tweens::Scale(t, 1.2f, 0.5).SetEase(Ease::Linear))
        .Append(Tweens::Scale(t, 1.0f, 0.5).SetEase(Ease::Linear))
        .SetLoops(-1)
        .SetUpdate(true);
    // With scaled time stopped, only SetUpdate(true) lets the pulse move.
    clock.SetTimeScale(0);
    struct Sample {
        double after;
        float scale;
    };
    // The samples fall at 0.25, 0.5, 1.0, 1.25, 1.5 and 11.0 seconds; the long last wait ends
    // exactly on a cycle boundary, where the scale is 1.0 again.
    for (const Sample& s : {Sample{0.25, 1.1f}, Sample{0.25, 1.2f}, Sample{0.5, 1.0f}, Sample{0.25, 1.1f},
                            Sample{0.25, 1.2f}, Sample{9.5, 1.0f}}) {
        Run(s.after);
        EXPECT_NEAR(t.localScale.x, s.scale, 1e-4f);
    }
    EXPECT_TRUE(pulse.IsPlaying());
    pulse.Kill();
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(SequenceTest, CallbacksFireOnceEveryCycleAndYoyoPlaysBackwards) {
    float v = 0;
    int mid = 0, cycles = 0, completes = 0;
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.To(&v, 1.0f, 1.0).SetEase(Ease::Linear))
        .InsertCallback(0.5, [&] { ++mid; })
        .SetLoops(3, LoopType::Yoyo)
        .OnStepComplete([&] { ++cycles; })
        .OnComplete([&] { ++completes; });
    Run(1.25, 0.05);
    // 1.25 is a quarter into the backward cycle, so the value is 1 - 0.25.
    EXPECT_NEAR(v, 0.75f, 1e-4f);  // the second cycle runs back
    EXPECT_EQ(mid, 1);
    Run(0.5, 0.05);
    EXPECT_NEAR(v, 0.25f, 1e-4f);
    EXPECT_EQ(mid, 2);  // crossed again on the way back
    Run(2.0, 0.05);
    // The third cycle runs forwards again, so an odd number of yoyo loops ends at the end value.
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(mid, 3);
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, RestartLoopsReplayNestedCallbacks) {
    float v = 0;
    int nestedCompletes = 0, starts = 0;
    Sequence s = tweens.CreateSequence();
    s.InsertCallback(0, [&] { ++starts; })
        .Append(tweens.To(&v, 1.0f, 0.5).OnComplete([&] { ++nestedCompletes; }))
        .AppendInterval(0.5)
        .SetLoops(3);
    Run(1.25, 0.05);
    // The trailing interval belongs to the cycle, which makes it 1.0 long. At 1.25 the second
    // cycle has fired its opening callback, but its tween still has 0.25 to go.
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(nestedCompletes, 1);
    EXPECT_LT(v, 1.0f);  // back at the start of the second cycle's tween
    Run(2.0, 0.05);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(nestedCompletes, 3);
    EXPECT_EQ(v, 1.0f);
}

TEST_F(SequenceTest, CoinFlightOnRealTime) {
    GameObject& canvas = scene.CreateObject("canvas");
    const glm::vec3 end(4, 6, 0);
    std::vector<GameObject*> coins;
    std::vector<double> arrivals(3, -1);
    for (int i = 0; i < 3; ++i) {
        GameObject& coin = scene.CreateObject("coin", &canvas);
        coin.transform().localScale = glm::vec3(0);
        coins.push_back(&coin);
        // The handle goes out of scope at each turn of the loop; the sequence plays on because the
        // manager owns it.
        Sequence s = tweens.CreateSequence();
        s.Append(Tweens::Scale(coin.transform(), 0.8f, 0.3))
            .Insert(0.3 + 0.02 * i,
                    Tweens::Move(coin.transform(), end, 0.9).SetEase(Ease::InBack).OnComplete([&, i] {
                        // The index is captured by value because the callback runs long after the
                        // loop variable is gone.
                        arrivals[i] = clock.realtimeSinceStartup();
                    }))
            .SetUpdate(true);
    }
    clock.SetTimeScale(0);
    Run(1.5, 0.01);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Start 0.3 + 0.02 * i plus 0.9 of flight; the third coin lands at 1.24.
        EXPECT_NEAR(arrivals[i], 1.2 + 0.02 * i, 1e-6);
        EXPECT_EQ(coins[i]->transform().localScale, glm::vec3(0.8f));
        EXPECT_NEAR(glm::distance(coins[i]->transform().position(), end), 0.0f, 1e-5f);
    }
}

TEST_F(SequenceTest, KillingASequenceKillsWhatIsInIt) {
    float a = 0, b = 0;
    int kills = 0;
    Sequence s = tweens.CreateSequence();
    Tween ta = tweens.To(&a, 1.0f, 1.0).OnKill([&] { ++kills; });
    Tween tb = tweens.To(&b, 1.0f, 1.0).OnKill([&] { ++kills; });
    s.Append(ta).Append(tb).OnKill([&] { ++kills; });
    Run(0.5);
    s.Kill();
    // Both children and the sequence itself report the kill, including b, which had not started
    // yet.
    EXPECT_EQ(kills, 3);
    EXPECT_FALSE(ta.IsActive());
    const float stopped = a;
    Run(2.0);
    // Killing without completing leaves the value where it was.
    EXPECT_EQ(a, stopped);
    EXPECT_EQ(b, 0.0f);
}

TEST_F(SequenceTest, ANestedTweenWhoseTargetDiesStopsAndTheRestPlaysOn) {
    GameObject& doomed = scene.CreateObject("doomed");
    GameObject& kept = scene.CreateObject("kept");
    Sequence s = tweens.CreateSequence();
    Tween lost = Tweens::LocalMove(doomed.transform(), {1, 0, 0}, 1.0);
    s.Append(lost).Join(Tweens::LocalMove(kept.transform(), {1, 0, 0}, 1.0)).OnComplete(Mark("done"));
    Run(0.25);
    scene.Destroy(doomed);
    // This passes the 1.0 end of the timeline, so the sequence must complete although one of its
    // items is gone.
    Run(1.0);
    EXPECT_FALSE(lost.IsActive());
    EXPECT_EQ(kept.transform().localPosition, glm::vec3(1, 0, 0));
    EXPECT_EQ(CountOf("done"), 1);
}

TEST_F(SequenceTest, ATweenJoinsOneSequenceBeforeItRuns) {
    LogCapture log;
    float a = 0, b = 0;
    Tween running = tweens.To(&a, 1.0f, 1.0);
    Frame();
    Sequence s = tweens.CreateSequence();
    // Refused with a log message, since this tween has already been stepped by a frame.
    s.Append(running);
    EXPECT_TRUE(log.Contains("before it has run"));
    Tween shared = tweens.To(&b, 1.0f, 1.0);
    Sequence other = tweens.CreateSequence();
    s.Append(shared);
    // Refused as well, because s already holds the tween; the same message is logged a second
    // time.
    other.Append(shared);
    EXPECT_EQ(log.Count("before it has run"), 2u);
    EXPECT_DOUBLE_EQ(other.Duration(), 0.0);
    Frame();
    // A sequence that has begun takes no more items. Its length stays 1.0, which comes from the
    // shared tween alone.
    s.Append(tweens.To(&b, 2.0f, 1.0));
    EXPECT_TRUE(log.Contains("once it has started"));
    EXPECT_DOUBLE_EQ(s.Duration(), 1.0);
    // Endless loops inside a sequence would never let it end.
    Sequence third = tweens.CreateSequence();
    // The endless child is cut to a single cycle, so it adds 0.5.
    third.Append(tweens.To(&b, 1.0f, 0.5).SetLoops(-1));
    EXPECT_DOUBLE_EQ(third.Duration(), 0.5);
}

}  // namespace
