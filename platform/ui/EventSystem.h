#pragma once
// Turns the primary pointer into widget events, once a frame before the game's updates:
//   press:   the top-most raycast target under the pointer picks the nearest selectable above it
//            (a non-interactable one takes the press and does nothing with it);
//   release: a click when the release lands on the same selectable, still interactable;
//   drag:    once the pointer travels past the drag threshold, the nearest scroll area above the press
//            takes over and the press is cancelled (a finger scrolling a list does not tap its rows).
#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/Selectable.h"

namespace tu {

class Graphic;
class Pointer;
class Scene;

class EventSystem : public Component {
    TU_COMPONENT(EventSystem)
public:
    struct PointerSample {
        glm::vec2 position{0.0f};  // screen pixels, top-left origin
        bool isDown = false;
        bool wentDown = false;
        bool wentUp = false;
    };
    static PointerSample Sample(const Pointer& pointer);

    Pointer* pointer = nullptr;   // none: Pointer::Main()
    float dragThreshold = 10.0f;  // pixels at 160 dpi, scaled with the screen's density

    int ExecutionOrder() const override { return -900; }

    // One frame of pointer state; Update calls it with the pointer above.
    void Process(const PointerSample& sample);

    // Whether the pointer was over a widget that takes it, as of the last processed frame.
    bool isPointerOverUi() const { return mOverUi; }
    Selectable* pressed() const { return mPress.get(); }
    ScrollArea* dragging() const { return mDragging ? mDragTarget.get() : nullptr; }

    // The most recently enabled event system.
    static EventSystem* Current();
    // Whether a widget that takes the pointer lies under this screen point.
    static bool IsOverUi(const Scene& scene, glm::vec2 screenPoint);

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Down(glm::vec2 p);
    void Move(glm::vec2 p);
    void Up(glm::vec2 p);
    void Cancel();

    Ref<Selectable> mPress;
    Ref<ScrollArea> mDragTarget;
    bool mDown = false;
    bool mDragging = false;
    bool mOverUi = false;
    glm::vec2 mDownPosition{0.0f};
};

}  // namespace tu
