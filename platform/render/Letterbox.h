#pragma once
// Where the portrait layout goes inside a window of any shape: the largest rectangle of the layout's
// aspect (9:16) centred in the drawable area, with bars on the two sides that are left over.
#include <glm/vec2.hpp>

namespace tu::render {

struct Letterbox {
    glm::ivec2 origin{0};  // drawable pixels, top-left origin
    glm::ivec2 size{0};

    // `drawable` in framebuffer pixels. A degenerate size gives an empty box.
    static Letterbox Fit(glm::ivec2 drawable, float aspect = 9.0f / 16.0f);
    // A point in window coordinates (`windowSize` logical pixels, as the pointer reports them) moved
    // into the box's pixels, for the widgets and the camera rays that work in layout pixels.
    glm::vec2 WindowToLayout(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawable) const;
};

}  // namespace tu::render
