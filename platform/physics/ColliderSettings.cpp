/*
 * Factories that fill in the shape's own fields, the layer and the user id, and leave the rest,
 * friction and collidesWithRopes among them, at the struct's defaults.
 */
#include "platform/physics/ColliderSettings.h"

namespace tu::physics {

ColliderSettings ColliderSettings::Capsule(glm::vec3 a, glm::vec3 b, float radius, int layer,
                                           uint64_t userId) {
    ColliderSettings s;
    s.shape = ColliderShape::Capsule;
    s.a = a;
    s.b = b;
    s.radius = radius;
    s.layer = layer;
    s.userId = userId;
    return s;
}

ColliderSettings ColliderSettings::Ground(int layer, uint64_t userId) {
    ColliderSettings s;
    s.shape = ColliderShape::Plane;
    s.normal = {0.0f, 1.0f, 0.0f};
    s.offset = 0.0f;
    s.layer = layer;
    s.userId = userId;
    return s;
}

}  // namespace tu::physics
