#pragma once
// One thing to draw, as the canvas walk hands it to the renderer: back to front, already laid out,
// coloured and clipped. The renderer reads the widget's own fields (sprite, fill, text) through it.
#include <array>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/UiRect.h"

namespace tu {

class Graphic;
class Image;
class Text;

struct UiDrawItem {
    enum class Kind { Image, Text };

    Kind kind = Kind::Image;
    const Graphic* graphic = nullptr;
    // Screen pixels, top-left origin: bottom-left, top-left, top-right, bottom-right of the rectangle.
    std::array<glm::vec2, 4> corners{};
    // Colour × transition tint, alpha × canvas-group alpha.
    glm::vec4 color{1.0f};
    // Screen pixels per canvas unit along the widget's own x axis (font sizes, sliced borders).
    float pixelsPerUnit = 1.0f;
    bool clipped = false;
    UiRect clip;  // screen pixels, when clipped

    const Image* image() const;
    const Text* text() const;
};

}  // namespace tu
