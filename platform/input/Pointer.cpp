/*
 * Queued events take effect only in BeginFrame, which clears the previous frame's edge flags and
 * then works through the queue until a press or release changes the held state. With Down and Up
 * queued together, the first call applies Down and returns; the next applies Up.
 */
#include "platform/input/Pointer.h"

namespace tu {

Pointer& Pointer::Main() {
    static Pointer pointer;
    return pointer;
}

void Pointer::Queue(Phase phase, glm::vec2 position) {
    mQueue.push_back({phase, position});
}

void Pointer::Reset() {
    mQueue.clear();
    mDown = mWentDown = mWentUp = false;
}

void Pointer::Restore(glm::vec2 position, bool down) {
    mQueue.clear();
    mPosition = position;
    mDown = down;
    mWentDown = mWentUp = false;
}

void Pointer::BeginFrame() {
    mWentDown = mWentUp = false;
    while (!mQueue.empty()) {
        Event e = mQueue.front();
        if ((e.phase == Phase::Down && mDown) || (e.phase == Phase::Up && !mDown)) {
            // A press while held (or a release while up) adds nothing but the position.
            mQueue.pop_front();
            mPosition = e.position;
            // Reported as Move, so listeners see presses and releases strictly alternate.
            if (onApplied) onApplied(Phase::Move, e.position);
            continue;
        }
        mQueue.pop_front();
        mPosition = e.position;
        // Runs before the flags change: a listener reads the new position but the old held state.
        if (onApplied) onApplied(e.phase, e.position);
        if (e.phase == Phase::Down) {
            mDown = mWentDown = true;
            return;
        }
        if (e.phase == Phase::Up) {
            mDown = false;
            mWentUp = true;
            return;
        }
    }
}

}  // namespace tu
