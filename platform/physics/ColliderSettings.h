#pragma once
// Static colliders: rods (capsules) and the ground (a plane). They do not move during a step; the
// game moves rods between levels with Solver::SetCollider.
#include <cstdint>
#include <glm/vec3.hpp>

namespace tu::physics {

enum class ColliderShape { Capsule, Plane };

struct ColliderSettings {
    ColliderShape shape = ColliderShape::Capsule;
    // Capsule: the segment a..b swept by `radius`. Plane: the points p with dot(normal, p) = offset.
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f, 1.0f, 0.0f};
    float radius = 0.05f;
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float offset = 0.0f;
    float friction = 0.5f;
    int layer = 0;  // 0..31; a ray cast hits the collider when its mask has bit `layer`
    bool collidesWithRopes = true;
    uint64_t userId = 0;  // returned by ray casts; opaque to the solver

    static ColliderSettings Capsule(glm::vec3 a, glm::vec3 b, float radius, int layer, uint64_t userId);
    // The level floor: the plane y = 0.
    static ColliderSettings Ground(int layer, uint64_t userId);
};

}  // namespace tu::physics
