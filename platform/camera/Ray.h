#pragma once
#include <glm/vec3.hpp>

namespace tu {

// A half-line: where it starts and which way it goes (unit length).
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace tu
