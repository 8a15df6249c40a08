#pragma once
// Where the portrait layout goes inside a window of any shape. Phone and tablet shapes, from a tall
// 9:21 phone to a 3:4 tablet, are used whole, as those devices would show the game; a window outside
// that range gets the largest rectangle of the nearest shape in it, centred, with bars on the two
// sides that are left over.
#include <glm/vec2.hpp>

namespace tu::render {

struct Letterbox {
    glm::ivec2 origin{0};  // drawable pixels, top-left origin
    glm::ivec2 size{0};

    static constexpr float kTallest = 9.0f / 21.0f, kWidest = 3.0f / 4.0f;  // width / height

    // `drawable` in framebuffer pixels. A degenerate size gives an empty box.
    static Letterbox Fit(glm::ivec2 drawable, float tallest = kTallest, float widest = kWidest);
    // A point in window coordinates (`windowSize` logical pixels, as the pointer reports them) moved
    // into the box's pixels, for the widgets and the camera rays that work in layout pixels.
    glm::vec2 WindowToLayout(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawable) const;
};

}  // namespace tu::render
