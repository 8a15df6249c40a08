#pragma once
// The primary pointer: the mouse, or the first finger on a touch screen. The window (or the automation
// interface) queues raw events; at the start of each frame the input pass applies them, at most one
// press or release per frame, so a quick tap whose down and up arrive together still shows a frame
// with the pointer held, as it would on a phone.
#include <deque>
#include <functional>
#include <glm/vec2.hpp>

namespace tu {

class Pointer {
public:
    enum class Phase { Down, Move, Up };

    // Window pixels, top-left origin.
    void Queue(Phase phase, glm::vec2 position);
    // Applies queued events up to and including the next press or release.
    void BeginFrame();

    glm::vec2 position() const { return mPosition; }
    bool isDown() const { return mDown; }
    bool wentDown() const { return mWentDown; }  // pressed in this frame
    bool wentUp() const { return mWentUp; }      // released in this frame
    bool hasQueuedEvents() const { return !mQueue.empty(); }
    void Reset();
    // Puts the pointer where a recorded run had it (nothing queued, nothing pressed this frame).
    void Restore(glm::vec2 position, bool down);

    // Told of every event as the input pass applies it: what a replay records.
    std::function<void(Phase, glm::vec2)> onApplied;

    static Pointer& Main();

private:
    struct Event {
        Phase phase;
        glm::vec2 position;
    };
    std::deque<Event> mQueue;
    glm::vec2 mPosition{0.0f};
    bool mDown = false, mWentDown = false, mWentUp = false;
};

}  // namespace tu
