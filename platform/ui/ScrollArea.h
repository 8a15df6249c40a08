#pragma once
// A viewport onto a larger content rectangle that the finger drags. The content's anchored position is
// the scroll offset: code may set it directly, the area keeps it inside the viewport (at once while
// dragging, over the next frames otherwise) according to movementType.
#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiRect.h"

namespace tu {

class ScrollArea : public Component {
    TU_COMPONENT(ScrollArea)
public:
    enum class MovementType {
        Unrestricted,  // the content goes wherever it is dragged
        Elastic,       // it may be pulled past the edges, with resistance, and springs back
        Clamped,       // it never leaves the viewport
    };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: this widget's own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring back takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second of coasting
    // Raised with normalizedPosition() whenever the content moved.
    UiEvent<glm::vec2> onValueChanged;

    bool isDragging() const { return mDragging; }
    glm::vec2 velocity() const { return mVelocity; }
    void StopMovement() { mVelocity = glm::vec2(0.0f); }

    // 0 at the left / bottom end of the content, 1 at the right / top; 0 on an axis with nothing to scroll.
    glm::vec2 normalizedPosition();
    void SetNormalizedPosition(glm::vec2 position);

    // How far the content must move to be back where movementType allows; zero when it is there.
    glm::vec2 OverflowOffset();

    // One frame of coasting, spring back and clamping. LateUpdate runs it on unscaled time, so menus
    // scroll normally while the game is slowed down.
    void Step(float deltaTime);

    // Pointer drags, in screen pixels; the event system calls these.
    void BeginDrag(glm::vec2 screenPoint);
    void Drag(glm::vec2 screenPoint);
    void EndDrag();

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        UiRect view;     // viewport, in the content's parent space
        UiRect content;  // content, same space
    };
    RectTransform* ViewRect() const;
    bool ComputeBounds(Bounds& out);
    glm::vec2 OffsetFor(const Bounds& b, glm::vec2 delta) const;
    void MoveContent(glm::vec2 anchored);
    void NotifyIfMoved();
    void TakeBaseline();

    bool mDragging = false;
    glm::vec2 mDragStartCursor{0.0f};
    glm::vec2 mDragStartContent{0.0f};
    glm::vec2 mVelocity{0.0f};
    glm::vec2 mPrevPosition{0.0f};
    bool mHasPrev = false;
    glm::vec2 mLastNotified{0.0f};
    bool mNotified = false;
};

}  // namespace tu
