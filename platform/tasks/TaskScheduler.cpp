/*
 * Runs coroutines from a list of entries, each tying a coroutine frame to its owner and the
 * owner's epoch at the start. A started task runs at once to its first wait, which records in the
 * promise what it needs; the frame pass or the physics pass resumes it when that is met. A task
 * that ends resumes its waiters directly. Entries are erased only by the sweep, which waits until
 * the depth counter is zero, so passes can walk the list by index while tasks start and stop
 * others.
 */
#include "platform/tasks/TaskScheduler.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/tasks/DelayUtility.h"

namespace tu {

namespace {
TaskScheduler* gMain = nullptr;
// Absorbs rounding in summed times: ten steps of 0.1 add up to 0.9999999999999999, which must
// still end a wait for 1.0 instead of costing another frame.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

TaskScheduler* TaskScheduler::Main() {
    return gMain;
}
void TaskScheduler::SetMain(TaskScheduler* s) {
    gMain = s;
}

// Rethrows the current exception just to sort it by type. Nothing leaves this function, so the
// coroutine reaches its final suspend, counts as finished and lets its waiters go on.
void Task::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Task ended by an exception: ", e.what());
    } catch (...) {
        Log::Error("Task ended by an unknown exception");
    }
}

// Entries hold plain handles that free nothing themselves, so frames still suspended must be
// destroyed here.
TaskScheduler::~TaskScheduler() {
    for (Entry& e : mEntries)
        if (e.handle) e.handle.destroy();
}

// Ids grow with every start and entries are only appended or swept in place, so they stay sorted by id.
TaskScheduler::Entry* TaskScheduler::FindEntry(TaskId id) {
    // The search lands on the first id not below the wanted one: with 3, 5 and 8 left, 4 lands on
    // 5 and gives null. The pointer holds only until the list next grows or is swept.
    auto it = std::lower_bound(mEntries.begin(), mEntries.end(), id.value,
                               [](const Entry& e, uint64_t v) { return e.id.value < v; });
    return it != mEntries.end() && it->id == id ? &*it : nullptr;
}
const TaskScheduler::Entry* TaskScheduler::FindEntry(TaskId id) const {
    return const_cast<TaskScheduler*>(this)->FindEntry(id);
}

bool TaskScheduler::OwnerAlive(const Entry& e) const {
    Component* c = e.owner.get();
    // Being active is not enough: the epoch must still be the one stored at the start, which shuts
    // out an owner whose epoch has moved on since.
    return c && c->lifeEpoch() == e.epoch && c->gameObject().activeInHierarchy();
}

TaskId TaskScheduler::Start(Component& owner, Task task) {
    if (!task.valid()) return {};
    if (!owner.IsAlive() || !owner.gameObject().activeInHierarchy()) {
        Log::Warning("Task not started: ", owner.gameObject().name, " is inactive");
        return {};
    }
    // Released only after the checks, so a refused task is still owned by the parameter and its
    // frame is freed on return.
    Task::Handle h = task.Release();
    TaskId id{mNextId++};
    h.promise().scheduler = this;
    h.promise().id = id;
    // The entry must be in the list before the first resume, which finds the task by its id. The
    // task may already have ended when that id is returned.
    mEntries.push_back(Entry{id, h, Ref<Component>(owner), owner.lifeEpoch()});
    Resume(id);
    return id;
}

void TaskScheduler::Resume(TaskId id) {
    Entry* e = FindEntry(id);
    if (!e || e->finished || e->stopped || e->running) return;
    if (!OwnerAlive(*e)) {
        e->stopped = true;
        return;
    }
    Task::Handle h = e->handle;
    // Cleared before resuming, so a task that gets past its next co_await without suspending is
    // not left with the old wait.
    h.promise().wait = WaitKind::None;
    h.promise().condition = nullptr;  // what the wait captured is let go as soon as it is over
    e->running = true;
    ++mDepth;
    h.resume();
    --mDepth;
    e = FindEntry(id);  // the vector may have grown meanwhile
    e->running = false;
    if (!h.done()) return;
    e->finished = true;
    // Whoever waits for this task goes on at once, as after a function call.
    std::vector<TaskId> waiters = std::move(e->waiters);
    // The list holds ids, not pointers, because each resumed waiter may start tasks or trigger a
    // sweep. The lookup and the check of the wait skip waiters that are gone or wait for something
    // else by now.
    for (TaskId w : waiters) {
        Entry* we = FindEntry(w);
        if (we && we->handle.promise().wait == WaitKind::OtherTask && we->handle.promise().awaited == id)
            Resume(w);
    }
    if (mDepth == 0) Sweep();
}

bool TaskScheduler::Ready(const Entry& e, bool physicsPhase) const {
    const Task::promise_type& p = e.handle.promise();
    // A timed or conditional wait cannot end in the frame it began: a wait of 0 seconds begun in
    // frame 10 ends in frame 11 at the earliest.
    const bool newFrame = mClock->frameCount() > p.frame;
    switch (p.wait) {
        case WaitKind::None:
            return false;
        case WaitKind::NextFrame:
            return !physicsPhase && newFrame;
        case WaitKind::GameSeconds:
            return !physicsPhase && newFrame && mClock->time() + kTimeEpsilon >= p.until;
        case WaitKind::RealSeconds:
            return !physicsPhase && newFrame && mClock->realtimeSinceStartup() + kTimeEpsilon >= p.until;
        case WaitKind::Condition:
            return !physicsPhase && newFrame && (!p.condition || p.condition());
        case WaitKind::PhysicsStep:
            return physicsPhase && mClock->fixedStepCount() > p.physicsStep;
        case WaitKind::OtherTask:
            // Catches an awaited task that was stopped or lost its owner, since only a task that
            // finishes resumes its waiters directly.
            return !IsRunning(p.awaited);
    }
    return false;
}

void TaskScheduler::Tick() {
    // The raised depth holds off sweeps by resumed tasks, so no entry shifts while the index walks
    // the list.
    ++mDepth;
    // Tasks started during this pass have already run up to their first wait; they go on next frame.
    for (size_t i = 0, n = mEntries.size(); i < n; ++i) {
        Entry& e = mEntries[i];
        if (e.finished || e.stopped || e.running) continue;
        if (!OwnerAlive(e)) {
            e.stopped = true;
            continue;
        }
        if (Ready(e, false)) Resume(e.id);
    }
    --mDepth;
    if (mDepth == 0) Sweep();
}

void TaskScheduler::AfterPhysicsStep() {
    ++mDepth;
    for (size_t i = 0, n = mEntries.size(); i < n; ++i) {
        Entry& e = mEntries[i];
        if (e.finished || e.stopped || e.running) continue;
        // Only physics waits are taken here; the others are left to Tick. A wait recorded at step
        // count 5 ends once the count is 6. Resume checks the owner.
        if (e.handle.promise().wait == WaitKind::PhysicsStep && Ready(e, true)) Resume(e.id);
    }
    --mDepth;
    if (mDepth == 0) Sweep();
}

void TaskScheduler::Sweep() {
    // Destroying a frame runs the destructors of its locals, which may stop or start tasks and so come
    // back here: the depth keeps those calls from sweeping underneath this loop, and each handle is
    // cleared before its frame goes so no frame is destroyed twice.
    ++mDepth;
    // The size is read anew each round, so entries appended by a destructor are visited too. The
    // entry is not used after its frame is destroyed, as such an append may move it.
    for (size_t i = 0; i < mEntries.size(); ++i) {
        Entry& e = mEntries[i];
        if (!e.finished && !e.stopped && !OwnerAlive(e)) e.stopped = true;
        if ((e.finished || e.stopped) && !e.running && e.handle) {
            Task::Handle h = std::exchange(e.handle, {});
            h.destroy();
        }
    }
    --mDepth;
    // Erasing keeps the order, which the search by id depends on. A stopped task that is still
    // running keeps its handle and so stays for a later sweep.
    std::erase_if(mEntries, [](const Entry& e) { return !e.handle; });
}

void TaskScheduler::AddWaiter(TaskId awaited, TaskId waiter) {
    if (Entry* e = FindEntry(awaited)) e->waiters.push_back(waiter);
}

void TaskScheduler::Stop(TaskId id) {
    // Only marks the entry, so a task can stop itself while it runs; its frame goes in a sweep.
    // Waiters are not resumed here but notice it in a later Tick.
    if (Entry* e = FindEntry(id)) e->stopped = true;
    if (mDepth == 0) Sweep();
}

void TaskScheduler::StopAll(const Component& owner) {
    // Marking runs no task code, so the list cannot change under this loop; frames are destroyed
    // afterwards.
    for (Entry& e : mEntries)
        if (e.owner.Identity() == &owner) e.stopped = true;
    if (mDepth == 0) Sweep();
}

// True for a task that is merely waiting, false as soon as it is stopped, even while its frame
// still exists. Id zero finds no entry, since ids start at 1.
bool TaskScheduler::IsRunning(TaskId id) const {
    const Entry* e = FindEntry(id);
    return e && !e->finished && !e->stopped && OwnerAlive(*e);
}

size_t TaskScheduler::runningCount() const {
    return size_t(std::count_if(mEntries.begin(), mEntries.end(),
                                [&](const Entry& e) { return !e.finished && !e.stopped && OwnerAlive(e); }));
}

bool detail::WaitAwaiter::await_suspend(Task::Handle h) {
    Task::promise_type& p = h.promise();
    const Clock& clock = p.scheduler->clock();
    p.frame = clock.frameCount();
    p.physicsStep = clock.fixedStepCount();
    switch (kind) {
        case WaitKind::GameSeconds:
            p.until = clock.time() + seconds;
            break;
        case WaitKind::RealSeconds:
            p.until = clock.realtimeSinceStartup() + seconds;
            break;
        case WaitKind::Condition:
            p.condition = std::move(condition);
            break;
        case WaitKind::OtherTask:
            // Returning false resumes the caller at once, so waiting for an ended task costs no
            // frame.
            if (!p.scheduler->IsRunning(other)) return false;
            p.awaited = other;
            p.scheduler->AddWaiter(other, p.id);
            break;
        default:
            break;
    }
    p.wait = kind;
    return true;
}

bool Task::Awaiter::await_suspend(Handle parent) {
    TaskScheduler* s = parent.promise().scheduler;
    TaskScheduler::Entry* pe = s->FindEntry(parent.promise().id);
    Component* owner = pe ? pe->owner.get() : nullptr;
    if (!owner) return false;
    // The child runs up to its first wait inside this call, before the parent is marked as
    // waiting. It gets its own entry, so stopping the parent later does not stop it. The start may
    // move the list, hence pe is not used again.
    child = s->Start(*owner, std::move(task));
    if (!s->IsRunning(child)) return false;  // ended (or never began) without waiting
    parent.promise().awaited = child;
    parent.promise().wait = WaitKind::OtherTask;
    s->AddWaiter(child, parent.promise().id);
    return true;
}

TaskId Tasks::Start(Component& owner, Task task) {
    // Without a main scheduler the task is destroyed unrun when the parameter goes; the other
    // calls then do nothing or report false.
    if (!gMain) {
        Log::Error("Task not started: no scheduler is running");
        return {};
    }
    return gMain->Start(owner, std::move(task));
}
void Tasks::Stop(TaskId id) {
    if (gMain) gMain->Stop(id);
}
void Tasks::StopAll(const Component& owner) {
    if (gMain) gMain->StopAll(owner);
}
bool Tasks::IsRunning(TaskId id) {
    return gMain && gMain->IsRunning(id);
}

namespace {
// Parameters are taken by value so that they live in the coroutine frame; references could dangle
// once the caller has returned.
Task Delayed(std::function<void()> action, double delay, bool realtime) {
    if (realtime)
        co_await WaitForSecondsRealtime(delay);
    else
        co_await WaitForSeconds(delay);
    if (action) action();
}
}  // namespace

TaskId DelayUtility::DelayedAction(Component& holdLive, std::function<void()> action, double delay,
                                   bool realtime) {
    // The coroutine is created suspended and begins its wait inside Start. Even a delay of 0 runs
    // the action in a later frame, not within this call; an inactive owner gives an empty id.
    return Tasks::Start(holdLive, Delayed(std::move(action), delay, realtime));
}

}  // namespace tu
