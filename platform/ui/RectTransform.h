#pragma once
// The layout of one widget: a rectangle placed relative to its parent's rectangle by anchors, a pivot,
// an anchored position and a size delta, in canvas units (y up).
//
//   anchor points  = parent rect min + anchorMin / anchorMax × parent size
//   size           = (anchorMax − anchorMin) × parent size + sizeDelta
//   pivot position = lerp(anchor points, pivot) + anchoredPosition        (in the parent's space)
//
// The pivot position is mirrored into the object's Transform.localPosition (x, y), so rotation and
// scale of widgets (and world positions, re-parenting, tweens of positions) go through the ordinary
// transform. A write to localPosition from elsewhere is noticed at the next sync and turned back into
// an anchored position, so the two views never disagree for long.
#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/ui/UiComponent.h"
#include "platform/ui/UiRect.h"

namespace tu {

class Canvas;

class RectTransform : public UiComponent {
    TU_COMPONENT(RectTransform)
public:
    uint8_t uiRoles() const override { return kRectRole; }

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f};

    glm::vec2 anchoredPosition();
    void SetAnchoredPosition(glm::vec2 position);
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Stretches over the whole parent, with an inset on every side.
    void Stretch(float inset = 0.0f);

    // The rectangle's size now, and the rectangle in its own space (the pivot is the origin).
    glm::vec2 size() const;
    UiRect rect() const;
    // Chooses sizeDelta so the rectangle gets this size under the current anchors.
    void SetSize(glm::vec2 size);

    // The parent's layout, if the parent is a widget; the root canvas this widget lives on, if any.
    RectTransform* parentRect() const;
    Canvas* canvas() const;

    // Own space → the root canvas's space, computed now from the transforms up the chain.
    glm::mat4 LocalToCanvasMatrix();
    // Corners on screen (pixels, top-left origin) in the order bottom-left, top-left, top-right,
    // bottom-right of the rectangle. All zero when the widget is on no canvas.
    std::array<glm::vec2, 4> ScreenCorners();
    // The screen box around those corners.
    UiRect ScreenRect();
    bool ContainsScreenPoint(glm::vec2 screen);
    // Screen pixel → own space; false (and the origin) when the widget is on no canvas.
    bool ScreenPointToLocal(glm::vec2 screen, glm::vec2& local);
    // Where the pivot is on screen, and moving it to a screen point (a hand over a rod seen through the
    // camera, a coin flying to the counter); the anchored position follows.
    glm::vec2 PivotScreenPosition();
    void SetPivotScreenPosition(glm::vec2 screen);

    // Writes the pivot position into the transform (or adopts a foreign write to it). The canvas walk
    // calls the first form for every widget below the root, with the parent's rectangle (null for a
    // parent that is not a widget); the second finds the parent itself and leaves a root canvas alone.
    void SyncTransform(const UiRect* parentRect);
    void SyncTransform();
    // The rectangle under a given parent rectangle, without touching anything.
    glm::vec2 SizeIn(glm::vec2 parentSize) const { return (anchorMax - anchorMin) * parentSize + sizeDelta; }
    UiRect RectIn(glm::vec2 parentSize) const;
    glm::vec2 PivotPositionIn(const UiRect& parentRect) const;
    // The transform's own translation × rotation × scale.
    static glm::mat4 LocalMatrixOf(const Transform& t);

private:
    glm::vec2 mAnchored{0.0f};
    glm::vec2 mWrittenLocal{0.0f};  // what the last sync left in localPosition
    bool mWritten = false;
};

}  // namespace tu
