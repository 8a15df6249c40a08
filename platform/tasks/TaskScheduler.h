#pragma once
// Runs the stepwise tasks of a scene. The frame loop calls Tick() once per frame after the updates
// and AfterPhysicsStep() after every physics step.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/tasks/Task.h"
#include "platform/time/Clock.h"

namespace tu {

class TaskScheduler {
public:
    explicit TaskScheduler(const Clock& clock) : mClock(&clock) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task at once up to its first wait. Refused (no id) when the owner is not active.
    TaskId Start(Component& owner, Task task);
    void Stop(TaskId id);
    void StopAll(const Component& owner);
    bool IsRunning(TaskId id) const;
    size_t runningCount() const;

    void Tick();
    void AfterPhysicsStep();

    const Clock& clock() const { return *mClock; }

    // The scheduler game code starts tasks on; installed by the frame loop.
    static TaskScheduler* Main();
    static void SetMain(TaskScheduler* s);

private:
    friend struct detail::WaitAwaiter;
    friend struct Task::Awaiter;

    struct Entry {
        TaskId id;
        Task::Handle handle;
        Ref<Component> owner;
        uint32_t epoch = 0;
        bool running = false;  // on the call stack right now
        bool finished = false;
        bool stopped = false;
        std::vector<TaskId> waiters;  // tasks to resume when this one ends
    };

    Entry* FindEntry(TaskId id);
    const Entry* FindEntry(TaskId id) const;
    bool OwnerAlive(const Entry& e) const;
    bool Ready(const Entry& e, bool physicsPhase) const;
    // Resumes the task and, when it ends, whoever waits for it.
    void Resume(TaskId id);
    void Sweep();
    // Records that `waiter` goes on when `awaited` ends.
    void AddWaiter(TaskId awaited, TaskId waiter);

    const Clock* mClock;
    std::vector<Entry> mEntries;
    uint64_t mNextId = 1;
    int mDepth = 0;
};

// The component-facing calls, on the main scheduler.
namespace Tasks {
TaskId Start(Component& owner, Task task);
void Stop(TaskId id);
void StopAll(const Component& owner);
bool IsRunning(TaskId id);
}  // namespace Tasks

}  // namespace tu
