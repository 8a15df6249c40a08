#pragma once
// The root of a widget tree: maps a reference canvas (1080 × 1920 units by default) onto the screen and
// walks the tree for drawing and for the pointer. Widgets draw in hierarchy order, later siblings on
// top; canvases draw by sortingOrder, then in hierarchy order.
//
// Canvas space has its origin at the centre of the screen, x right, y up, in canvas units; one unit is
// scaleFactor() screen pixels. Only the top-most Canvas of a chain is a root; a Canvas further down is
// laid out like any other widget.
#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/UiDrawItem.h"

namespace tu {

class GameObject;
class Graphic;
class Scene;

class Canvas : public Component {
    TU_COMPONENT(Canvas)
public:
    enum class ScaleMode {
        ConstantPixelSize,     // one unit = scaler.scaleFactor pixels
        ScaleWithScreenSize,   // the reference resolution is fitted to the screen
        ConstantPhysicalSize,  // one unit = dpi / referenceDpi pixels, times scaler.scaleFactor
    };
    enum class ScreenMatch {
        Fit,                 // the whole reference canvas is visible (the smaller of the two ratios)
        Fill,                // the reference canvas covers the screen (the larger ratio)
        MatchWidthOrHeight,  // blend between width (0) and height (1) in log space
    };
    struct Scaler {
        ScaleMode mode = ScaleMode::ScaleWithScreenSize;
        glm::vec2 referenceResolution{1080.0f, 1920.0f};
        ScreenMatch match = ScreenMatch::Fit;
        float matchWidthOrHeight = 0.0f;
        float scaleFactor = 1.0f;
        float referenceDpi = 160.0f;
    };

    Scaler scaler;
    int sortingOrder = 0;

    bool isRootCanvas() const;
    // Screen pixels per canvas unit, and the canvas's size in units, for the current Screen.
    float scaleFactor() const;
    glm::vec2 size() const;
    glm::vec2 CanvasToScreen(glm::vec2 canvasPoint) const;
    glm::vec2 ScreenToCanvas(glm::vec2 screenPoint) const;

    // Brings every widget's transform in line with its layout (the walks below do this as they go).
    void UpdateLayout();
    // Appends what to draw, back to front.
    void BuildDrawList(std::vector<UiDrawItem>& out);
    // Appends every raycast target under the point that the pointer may hit, bottom to top.
    void Raycast(glm::vec2 screenPoint, std::vector<Graphic*>& out);

    // The top-most root canvas above (or on) `object`.
    static Canvas* RootOf(const GameObject& object);
    // Root canvases of `scene` that are active and enabled, in draw order (back to front).
    static std::vector<Canvas*> RootCanvases(const Scene& scene);
    static void BuildDrawList(const Scene& scene, std::vector<UiDrawItem>& out);
    // Every hit in the scene, top-most first.
    static std::vector<Graphic*> RaycastAll(const Scene& scene, glm::vec2 screenPoint);
    static Graphic* RaycastTopmost(const Scene& scene, glm::vec2 screenPoint);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Walk;
    mutable bool mWarnedScale = false;
};

}  // namespace tu
