/*
 * Runs one press at a time as a small state machine fed by Process. Down records both a selectable
 * and a scroll area from the same raycast, and Move decides between them: past the threshold the
 * press is dropped and the area gets the drag. Up finishes with either a click or EndDrag, and
 * Cancel ends an unfinished press without clicking. The targets are held as references and fetched
 * again on each call, because they can disappear between frames.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/input/Pointer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/Selectable.h"

namespace tu {

namespace {

// Holds the enabled systems in the order they were enabled; the last one is current, and disabling
// it hands over to the one before.
std::vector<EventSystem*>& Registry() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// The nearest active, enabled T on the hit object or above it.
template <typename T>
T* FindUp(Graphic* hit) {
    for (GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->isActiveAndEnabled()) return t;
    return nullptr;
}

}  // namespace

EventSystem::PointerSample EventSystem::Sample(const Pointer& p) {
    return {p.position(), p.isDown(), p.wentDown(), p.wentUp()};
}

EventSystem* EventSystem::Current() {
    return Registry().empty() ? nullptr : Registry().back();
}

bool EventSystem::IsOverUi(const Scene& scene, glm::vec2 screenPoint) {
    return Canvas::RaycastTopmost(scene, screenPoint) != nullptr;
}

void EventSystem::OnEnable() {
    Registry().push_back(this);
}

void EventSystem::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    Cancel();
}

void EventSystem::Update() {
    Process(Sample(pointer ? *pointer : Pointer::Main()));
}

void EventSystem::Process(const PointerSample& s) {
    // The order lets one sample carry a whole tap: with both wentDown and wentUp set, the press is
    // recorded and released in the same call and still clicks.
    if (s.wentDown) Down(s.position);
    if (mDown) Move(s.position);
    // The second condition catches a release that was never reported, which would otherwise leave
    // the press held.
    if (s.wentUp || (mDown && !s.isDown && !s.wentDown)) Up(s.position);
    // Down and Up set the flag themselves, and while the pointer is held it keeps the answer from
    // the press.
    if (!s.wentDown && !s.wentUp && !mDown) mOverUi = IsOverUi(scene(), s.position);
}

void EventSystem::Down(glm::vec2 p) {
    Cancel();
    Graphic* hit = Canvas::RaycastTopmost(scene(), p);
    mOverUi = hit != nullptr;
    mDown = true;
    mDownPosition = p;
    if (Selectable* s = FindUp<Selectable>(hit)) {
        mPress = s;
        if (s->IsInteractable()) s->SetPressed(true);
    }
    if (ScrollArea* area = FindUp<ScrollArea>(hit)) {
        mDragTarget = area;
        area->StopMovement();  // a touch catches a coasting list
    }
}

void EventSystem::Move(glm::vec2 p) {
    ScrollArea* area = mDragTarget.get();
    if (!area) {
        mDragging = false;
        return;
    }
    if (!mDragging) {
        // The threshold is a physical distance: with a default of 160 dpi, 10 becomes 20 pixels on
        // a 320 dpi screen.
        float threshold = dragThreshold * Screen::Main().dpi / Screen::kDefaultDpi;
        if (glm::length(p - mDownPosition) < threshold) return;
        mDragging = true;
        // Dropping the press here is what stops Up from clicking after a drag.
        if (Selectable* s = mPress.get()) s->SetPressed(false);
        mPress = nullptr;
        // From where the finger went down, so the content stays under it.
        area->BeginDrag(mDownPosition);
    }
    area->Drag(p);
}

void EventSystem::Up(glm::vec2 p) {
    if (mDragging) {
        if (ScrollArea* area = mDragTarget.get()) area->EndDrag();
    } else if (Selectable* pressed = mPress.get()) {
        Graphic* hit = Canvas::RaycastTopmost(scene(), p);
        pressed->SetPressed(false);
        // The listener may deactivate or destroy the button; nothing here touches it afterwards.
        if (FindUp<Selectable>(hit) == pressed && pressed->IsInteractable()) {
            // Cleared before the call, so a listener that disables this event system leaves Cancel
            // no press to touch.
            mPress = nullptr;
            pressed->OnClick();
        }
    }
    mPress = nullptr;
    mDragTarget = nullptr;
    mDown = false;
    mDragging = false;
    // Tested again because the click may have changed what lies under the pointer, for example by
    // closing a list.
    mOverUi = Canvas::RaycastTopmost(scene(), p) != nullptr;
}

void EventSystem::Cancel() {
    if (Selectable* s = mPress.get()) s->SetPressed(false);
    // An area that was touched but never dragged got no BeginDrag, so it gets no EndDrag either.
    if (mDragging)
        if (ScrollArea* area = mDragTarget.get()) area->EndDrag();
    mPress = nullptr;
    mDragTarget = nullptr;
    mDown = false;
    mDragging = false;
}

}  // namespace tu
