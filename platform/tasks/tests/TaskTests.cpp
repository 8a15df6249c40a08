/*
 * Checks how tasks run against a clock and scheduler that the fixture steps by hand, so all
 * waiting happens in virtual time. The tests start work on a host component, advance frames of a
 * chosen length and compare what the coroutines recorded through pointers with what those frames
 * should have produced. They cover when a task resumes, what ends it (its owner, a Stop from
 * outside or from inside) and how often the objects in its frame are destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/tasks/DelayUtility.h"
#include "platform/tasks/TaskScheduler.h"

using namespace tu;

namespace {

class Host : public Component {
    TU_COMPONENT(Host)
};

// A scene, a clock and a scheduler stepped like the frame loop steps them.
class TaskTest : public ::testing::Test {
protected:
    TaskTest() : scheduler(clock) {
        TaskScheduler::SetMain(&scheduler);
        host = &scene.CreateObject("host").AddComponent<Host>();
    }
    ~TaskTest() override { TaskScheduler::SetMain(nullptr); }

    // Physics steps come first, then updates, then Tick. AfterPhysicsStep runs between the step's
    // begin and end calls, so a task resumed there reads fixed time from the clock. EndOfFrame
    // comes last, after the tasks have had their turn.
    void Frame(double dt = 1.0 / 60) {
        int steps = clock.BeginFrame(dt);
        for (int i = 0; i < steps; ++i) {
            clock.BeginFixedStep();
            scheduler.AfterPhysicsStep();
            clock.EndFixedStep();
        }
        scene.RunUpdate();
        scheduler.Tick();
        scene.EndOfFrame();
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    // The order of these members matters: the scheduler is built from the clock, and destruction
    // runs in reverse, so the scene goes while scheduler and clock still exist.
    Clock clock;
    TaskScheduler scheduler;
    Scene scene;
    Host* host;
    std::vector<std::string> log;
};

TEST_F(TaskTest, RunsToFirstWaitAtOnceThenOneStepPerFrame) {
    // Pointers go in as parameters because a coroutine copies its parameters into its frame, while
    // a lambda's captures stay in the closure object, which would have to outlive every
    // suspension.
    auto routine = [](std::vector<std::string>* log) -> Task {
        log->push_back("a");
        co_await NextFrame();
        log->push_back("b");
        co_await NextFrame();
        log->push_back("c");
    };
    TaskId id = Tasks::Start(*host, routine(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Tasks::IsRunning(id));
    Frame();
    EXPECT_EQ(log.back(), "c");
    EXPECT_FALSE(Tasks::IsRunning(id));
    EXPECT_EQ(scheduler.runningCount(), 0u);
}

TEST_F(TaskTest, StopsWithItsOwnerAndNeverResumesEvenAfterReactivation) {
    int ticks = 0;
    auto counter = [](int* t) -> Task {
        for (;;) {
            ++*t;
            co_await NextFrame();
        }
    };
    TaskId id = Tasks::Start(*host, counter(&ticks));
    Frames(3);
    // One tick runs inside Start and one in each of the 3 frames, which makes 4.
    EXPECT_EQ(ticks, 4);
    host->gameObject().SetActive(false);
    host->gameObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(Tasks::IsRunning(id));

    TaskId id2 = Tasks::Start(*host, counter(&ticks));
    scene.Destroy(host->gameObject());
    Frames(2);
    // Start added the fifth tick. Tick runs ahead of EndOfFrame, so 5 also shows that the task was
    // not resumed between Destroy and the end of that frame.
    EXPECT_EQ(ticks, 5);
    EXPECT_FALSE(Tasks::IsRunning(id2));
}

TEST_F(TaskTest, GameTimeWaitsFollowTimeScaleAndRealTimeWaitsDoNot) {
    bool game = false, real = false;
    DelayUtility::DelayedAction(
        *host, [&] { game = true; }, 1.0, false);
    DelayUtility::DelayedAction(
        *host, [&] { real = true; }, 1.0, true);
    clock.SetTimeScale(0.0);
    // 59 frames of 1/60 s are about 0.983 s of real time, just short of the delay; the 60th
    // reaches 1 s.
    Frames(59);
    EXPECT_FALSE(real);
    Frame();
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    clock.SetTimeScale(2.0);
    // At scale 2 a frame adds 1/30 s of game time: 29 frames give about 0.967 s and the 30th
    // reaches 1 s.
    Frames(29);
    EXPECT_FALSE(game);
    Frame();
    EXPECT_TRUE(game);
}

TEST_F(TaskTest, DelayedActionIsDroppedWhenItsHostGoesFirst) {
    bool ran = false;
    DelayUtility::DelayedAction(
        *host, [&] { ran = true; }, 0.5, false);
    Frames(10);
    host->gameObject().SetActive(false);
    host->gameObject().SetActive(true);
    Frames(60);
    EXPECT_FALSE(ran);
    // A null action is allowed and does nothing.
    DelayUtility::DelayedAction(*host, nullptr, 0.1, false);
    // Ten frames are about 0.167 s, long enough for the 0.1 s delay to run out on the null action.
    Frames(10);
}

TEST_F(TaskTest, WaitsForConditionPhysicsStepAndOtherTasks) {
    bool flag = false;
    std::vector<std::string>* l = &log;
    auto child = [](std::vector<std::string>* log) -> Task {
        log->push_back("child start");
        co_await WaitForSeconds(0.1);
        log->push_back("child end");
    };
    // This lambda does capture: child is read from the closure after suspensions, which works
    // because parent is a local that lives until the test ends.
    auto parent = [child](std::vector<std::string>* log, bool* flag) -> Task {
        co_await WaitUntil([flag] { return *flag; });
        log->push_back("flag");
        co_await NextPhysicsStep();
        log->push_back("physics");
        co_await child(log);
        log->push_back("after child");
    };
    Tasks::Start(*host, parent(l, &flag));
    Frames(3);
    EXPECT_TRUE(log.empty());
    flag = true;
    // The three frames before added 0.05 s: one 0.04 s step ran and 0.01 s was left. This frame
    // makes that 0.011 s, and the next one 0.061 s, enough for one step.
    Frame(0.001);  // no physics step in this frame
    EXPECT_EQ(log, (std::vector<std::string>{"flag"}));
    Frame(0.05);  // one physics step, then the child begins
    EXPECT_EQ(log, (std::vector<std::string>{"flag", "physics", "child start"}));
    Frames(7);
    EXPECT_EQ(log.back(), "after child") << "the parent goes on in the frame the child ends";
}

TEST_F(TaskTest, WaitForTaskStartedElsewhereAndStopFromInside) {
    auto sleeper = []() -> Task { co_await WaitForSeconds(0.5); };
    TaskId s = Tasks::Start(*host, sleeper());
    bool done = false;
    auto waiter = [](TaskId s, bool* done) -> Task {
        co_await WaitForTask(s);
        *done = true;
    };
    Tasks::Start(*host, waiter(s, &done));
    Frames(10);
    EXPECT_FALSE(done);
    Tasks::Stop(s);
    Frame();
    EXPECT_TRUE(done) << "a stopped task releases its waiters";

    int loops = 0;
    TaskId self{};
    auto selfStopper = [](int* loops, TaskId* self) -> Task {
        for (;;) {
            if (++*loops == 3) Tasks::Stop(*self);
            co_await NextFrame();
        }
    };
    // The first pass runs inside Start, before self is assigned, but the id is read only on the
    // third pass, two frames later. After Stop the body still runs on to its co_await and is not
    // resumed from there.
    self = Tasks::Start(*host, selfStopper(&loops, &self));
    Frames(10);
    EXPECT_EQ(loops, 3);
}

TEST_F(TaskTest, AFrameWhoseLocalsStopTasksAsTheyGoIsDestroyedOnce) {
    // A local whose destructor stops another task: destroying one frame sweeps while sweeping.
    struct StopsOnExit {
        TaskId* other;
        int* destroyed;
        ~StopsOnExit() {
            ++*destroyed;
            Tasks::Stop(*other);
        }
    };
    int destroyed = 0;
    TaskId second{};
    auto holder = [](TaskId* other, int* destroyed) -> Task {
        StopsOnExit guard{other, destroyed};
        for (;;) co_await NextFrame();
    };
    auto sleeper = []() -> Task {
        for (;;) co_await NextFrame();
    };
    // The guard keeps the address of second and reads it only when destroyed, by which time the
    // next line has filled it in.
    TaskId first = Tasks::Start(*host, holder(&second, &destroyed));
    second = Tasks::Start(*host, sleeper());
    Frame();
    Tasks::Stop(first);
    Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(Tasks::IsRunning(second));
    EXPECT_EQ(scheduler.runningCount(), 0u);
}

TEST_F(TaskTest, TemporariesOfAWaitAreDestroyedOnce) {
    // Game code writes waits with lambdas that capture shared state; a compiler that destroys the
    // temporaries of a co_await twice corrupts exactly that state.
    auto flag = std::make_shared<bool>(false);
    // No use count is -1, so this value surviving would show that the body never got past its
    // wait.
    long inside = -1;
    auto routine = [](std::shared_ptr<bool> flag, long* inside) -> Task {
        co_await WaitUntil([flag] { return *flag; });
        *inside = flag.use_count();
    };
    TaskId id = Tasks::Start(*host, routine(flag, &inside));
    *flag = true;
    Frames(2);
    EXPECT_FALSE(Tasks::IsRunning(id));
    // The lambda given to WaitUntil held a third copy, which must be gone once the wait is over.
    EXPECT_EQ(inside, 2) << "ours and the routine's own copy";
    EXPECT_EQ(flag.use_count(), 1);
}

TEST_F(TaskTest, RefusesToStartOnAnInactiveOwner) {
    host->gameObject().SetActive(false);
    bool ran = false;
    auto r = [](bool* ran) -> Task {
        *ran = true;
        co_return;
    };
    // Calling r only creates the task: ran staying false shows that neither the call nor the
    // refused Start entered the body.
    EXPECT_FALSE(Tasks::Start(*host, r(&ran)));
    EXPECT_FALSE(ran);
}

}  // namespace
