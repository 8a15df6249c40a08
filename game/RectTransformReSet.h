#pragma once
// An interface rectangle and the anchored position a theme gives it.
#include <glm/vec2.hpp>

#include "platform/core/Object.h"

namespace tu {
class RectTransform;
}

struct RectTransformReSet {
    tu::Ref<tu::RectTransform> Object;
    glm::vec2 AnchoredPosition{0.0f};
};
