#pragma once
// An axis-aligned rectangle: canvas units (y up) inside the widget tree, pixels (y down) on screen.
#include <glm/common.hpp>
#include <glm/vec2.hpp>

namespace tu {

struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
    UiRect Intersect(const UiRect& o) const {
        UiRect r{glm::max(min, o.min), glm::min(max, o.max)};
        r.max = glm::max(r.max, r.min);
        return r;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace tu
