/*
 * Sets up a repeatable scene of ropes pinned to a 3 x 3 grid of rods, and lets tests step and
 * measure it. BuildLevelScene creates the colliders, takes rods from a fixed pattern table, turns
 * them into pin positions and passes these to RopeThroughHandles, which lays a path of about the
 * wanted length. Nothing is random, so equal arguments give the solver equal input.
 */
#include "platform/physics/testing/LevelScene.h"

#include <array>
#include <cmath>
#include <glm/geometric.hpp>

namespace tu::physics::testing {

// Grid y becomes world z, and cell (1, 1) sits over the origin: cell (2, 0) gives x = 0.7, z =
// -0.7.
glm::vec3 RodPosition(int x, int y) {
    return {float(x) * 0.7f - 0.7f, kRodBase, float(y) * 0.7f - 0.7f};
}

ColliderSettings RodCollider(glm::vec3 base, uint64_t userId) {
    return ColliderSettings::Capsule(base, {base.x, kRodTop, base.z}, kRodRadius, kRodLayer, userId);
}

float SlotHeight(int slot) {
    return 0.07f + 0.06f * float(slot);
}

// Handles land at even path indices (0, 2, 4) and detours at odd ones. Consecutive handles must
// differ in x or z, or `sideways` has no direction to normalise.
RopeSettings RopeThroughHandles(const std::vector<glm::vec3>& handles, float restLength, float lift,
                                float side) {
    float straight = 0.0f;
    for (size_t i = 1; i < handles.size(); ++i) straight += glm::distance(handles[i - 1], handles[i]);
    RopeSettings rope;
    rope.blueprint.thickness = kThickness;
    rope.blueprint.resolution = 1.0f;
    rope.blueprint.restLength = restLength;
    for (size_t i = 0; i < handles.size(); ++i) {
        rope.blueprint.path.push_back(handles[i]);
        rope.attachments.push_back({int(rope.blueprint.path.size()) - 1});
        if (i + 1 == handles.size()) break;
        // Each half of the detour is half of this span's share of the length.
        const glm::vec3 a = handles[i], b = handles[i + 1];
        const float span = glm::distance(a, b);
        const float half = 0.5f * restLength * span / straight;
        // For span 1.4, restLength 2.2 and lift 0.1, half is 1.1, so slack is 1.21 - 0.49 - 0.01 =
        // 0.71 and the push about 0.84.
        const float slack = half * half - 0.25f * span * span - lift * lift;
        const glm::vec3 dir = (b - a) / span;
        const glm::vec3 sideways = glm::normalize(glm::vec3(-dir.z, 0.0f, dir.x));
        const glm::vec3 mid = 0.5f * (a + b) + glm::vec3(0.0f, lift, 0.0f);
        // A lift that uses up the length makes slack negative; the clamp then gives no push
        // instead of a NaN.
        rope.blueprint.path.push_back(mid + sideways * (side * std::sqrt(std::max(0.0f, slack))));
    }
    return rope;
}

LevelScene BuildLevelScene(Solver& solver, int ropeCount, float bendStiffness) {
    LevelScene scene;
    scene.ground = solver.CreateCollider(ColliderSettings::Ground(kBaseLayer, 1000));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            scene.rods.push_back(solver.CreateCollider(RodCollider(RodPosition(x, y), uint64_t(y * 3 + x))));

    // Rod indices y * 3 + x. Seven two-end ropes, then two four-end ropes.
    static const std::array<std::vector<int>, 9> kPatterns = {
        {{0, 2}, {3, 5}, {6, 8}, {0, 6}, {1, 7}, {2, 8}, {3, 7}, {0, 4, 8, 5}, {2, 4, 6, 1}}};
    std::array<int, 9> nextSlot{};
    for (int k = 0; k < ropeCount; ++k) {
        const std::vector<int>& pattern = kPatterns[size_t(k % 9)];
        std::vector<glm::vec3> handles;
        for (int rod : pattern) {
            glm::vec3 p = RodPosition(rod % 3, rod / 3);
            // Each rod fills its slots from the bottom up; wrapping at 5 keeps the highest pin at
            // 0.31, under kRodTop at 0.36.
            p.y = SlotHeight(nextSlot[size_t(rod)]++ % 5);
            handles.push_back(p);
        }
        const float length = pattern.size() == 2 ? 2.2f : 4.6f;
        const float lift = 0.1f + 0.04f * float(k);
        RopeSettings rope = RopeThroughHandles(handles, length, lift, k % 2 ? 1.0f : -1.0f);
        rope.userData = uint64_t(k);
        rope.blueprint.bendStiffness = bendStiffness;
        scene.ropes.push_back(solver.CreateRope(rope));
        scene.handles.push_back(handles);
    }
    return scene;
}

void Run(Solver& solver, int steps, float dt) {
    for (int i = 0; i < steps; ++i) solver.Step(dt);
}

double KineticEnergy(const Solver& solver) {
    double e = 0.0;
    const auto v = solver.Velocities();
    // Particles with inverse mass 0 are not free, so the sum skips them.
    const auto w = solver.InvMasses();
    for (size_t i = 0; i < v.size(); ++i)
        if (w[i] > 0.0f) e += 0.5 * double(glm::dot(v[i], v[i]));
    return e;
}

}  // namespace tu::physics::testing
