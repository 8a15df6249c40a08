#pragma once
// Stepwise tasks: C++20 coroutines that belong to a component and wait for frames, seconds, conditions,
// physics steps or other tasks. A task never resumes once its owner's object was deactivated or
// destroyed, even if the object came back since.
//
//   tu::Task Blink(Lamp* self) {
//       for (;;) { self->Toggle(); co_await tu::WaitForSeconds(0.5); }
//   }
//   tu::Tasks::Start(*this, Blink(this));
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/tasks/Coroutine.h"

namespace tu {

class TaskScheduler;
class Component;

enum class WaitKind : uint8_t {
    None,
    NextFrame,
    GameSeconds,
    RealSeconds,
    Condition,
    PhysicsStep,
    OtherTask
};

// Identifies a started task, to stop it or wait for it. Zero is no task.
struct TaskId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(TaskId, TaskId) = default;
};

class Task {
public:
    struct promise_type {
        TaskScheduler* scheduler = nullptr;
        TaskId id;
        WaitKind wait = WaitKind::None;
        double until = 0;
        uint64_t frame = 0;
        uint64_t physicsStep = 0;
        std::function<bool()> condition;
        TaskId awaited;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : mHandle(h) {}
    Task(Task&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (mHandle) mHandle.destroy();
            mHandle = std::exchange(o.mHandle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (mHandle) mHandle.destroy();
    }

    Handle Release() { return std::exchange(mHandle, {}); }
    bool valid() const { return bool(mHandle); }

    // `co_await OtherRoutine();` starts it as a task of the same owner and waits until it ends.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    Handle mHandle;
};

struct Task::Awaiter {
    Task task;
    TaskId child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};
inline Task::Awaiter Task::operator co_await() && {
    return Awaiter{std::move(*this), {}};
}

namespace detail {
// The common shape of every wait: record what the task waits for, then suspend.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> condition;
    TaskId other;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame};
}
// Waits on game time (slowed or stopped by the time scale).
inline detail::WaitAwaiter WaitForSeconds(double s) {
    return {WaitKind::GameSeconds, s};
}
// Waits on real time, unaffected by the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) {
    return {WaitKind::RealSeconds, s};
}
// Checked once per frame, first in the frame the wait starts after.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> c) {
    return {WaitKind::Condition, 0, std::move(c)};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> c) {
    return {WaitKind::Condition, 0, [c = std::move(c)] { return !c(); }};
}
// Resumes right after the next physics step.
inline detail::WaitAwaiter NextPhysicsStep() {
    return {WaitKind::PhysicsStep};
}
// Waits until a task started elsewhere has ended (at once if it already has).
inline detail::WaitAwaiter WaitForTask(TaskId id) {
    return {WaitKind::OtherTask, 0, {}, id};
}

}  // namespace tu
