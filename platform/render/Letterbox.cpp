#include "platform/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace tu::render {

Letterbox Letterbox::Fit(glm::ivec2 d, float tallest, float widest) {
    Letterbox b;
    if (d.x <= 0 || d.y <= 0 || !(tallest > 0.0f) || !(widest >= tallest)) return b;
    const float aspect = std::clamp(float(d.x) / float(d.y), tallest, widest);
    // Width-limited when the window is relatively taller than the layout, height-limited otherwise.
    int w = d.x, h = int(std::lround(float(d.x) / aspect));
    if (h > d.y) {
        h = d.y;
        w = std::min(d.x, int(std::lround(float(d.y) * aspect)));
    }
    b.size = {std::max(1, w), std::max(1, h)};
    b.origin = {(d.x - b.size.x) / 2, (d.y - b.size.y) / 2};
    return b;
}

glm::vec2 Letterbox::WindowToLayout(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 drawable) const {
    // High-DPI: window pixels and framebuffer pixels differ by the drawable/window ratio.
    glm::vec2 scale(windowSize.x > 0 ? float(drawable.x) / float(windowSize.x) : 1.0f,
                    windowSize.y > 0 ? float(drawable.y) / float(windowSize.y) : 1.0f);
    return p * scale - glm::vec2(origin);
}

}  // namespace tu::render
