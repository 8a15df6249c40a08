// Ray casts against the static colliders.
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/log/Log.h"
#include "platform/physics/Solver.h"

namespace tu::physics {
namespace {

// Smallest t >= 0 where origin + t dir (dir unit) enters the sphere, or -1.
float RaySphere(glm::vec3 o, glm::vec3 d, glm::vec3 centre, float r) {
    const glm::vec3 oc = o - centre;
    const float b = glm::dot(oc, d);
    const float c = glm::dot(oc, oc) - r * r;
    const float h = b * b - c;
    if (h < 0.0f) return -1.0f;
    const float t = -b - std::sqrt(h);
    return t >= 0.0f ? t : (c <= 0.0f ? 0.0f : -1.0f);
}

// A capsule is a cylinder between its end points plus a sphere at each end; the entry point is the
// nearest of the cylinder's side (only between the ends) and the two spheres.
float RayCapsule(glm::vec3 o, glm::vec3 d, glm::vec3 a, glm::vec3 b, float r) {
    float best = -1.0f;
    auto take = [&](float t) {
        if (t >= 0.0f && (best < 0.0f || t < best)) best = t;
    };
    const glm::vec3 ba = b - a, oa = o - a;
    const float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
    const float rdoa = glm::dot(d, oa), oaoa = glm::dot(oa, oa);
    // |(oa + t d) x ba|^2 = r^2 |ba|^2, written as A t^2 + 2 B t + C = 0.
    const float A = baba - bard * bard;
    const float B = baba * rdoa - baoa * bard;
    const float C = baba * oaoa - baoa * baoa - r * r * baba;
    const float h = B * B - A * C;
    if (A > 1e-12f && h >= 0.0f) {
        const float t = (-B - std::sqrt(h)) / A;
        const float y = baoa + t * bard;
        if (y > 0.0f && y < baba) take(t);
    }
    take(RaySphere(o, d, a, r));
    take(RaySphere(o, d, b, r));
    return best;
}

}  // namespace

std::optional<RayHit> Solver::RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      uint32_t layerMask) const {
    const float len = glm::length(direction);
    if (!(len > 1e-9f) || !std::isfinite(len) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z) || std::isnan(maxDistance)) {
        Log::Warning("physics: ray cast with an invalid origin or direction ignored");
        return std::nullopt;
    }
    const glm::vec3 d = direction / len;
    std::optional<RayHit> hit;
    for (const Collider& c : mColliders) {
        const ColliderSettings& s = c.settings;
        if ((layerMask & (1u << uint32_t(s.layer))) == 0) continue;
        float t = -1.0f;
        glm::vec3 normal(0.0f);
        if (s.shape == ColliderShape::Plane) {
            const float denom = glm::dot(s.normal, d);
            if (std::fabs(denom) > 1e-9f) t = (s.offset - glm::dot(s.normal, origin)) / denom;
            normal = denom < 0.0f ? s.normal : -s.normal;
        } else {
            t = RayCapsule(origin, d, s.a, s.b, s.radius);
        }
        if (t < 0.0f || t > maxDistance || (hit && t >= hit->distance)) continue;
        const glm::vec3 point = origin + d * t;
        if (s.shape == ColliderShape::Capsule) {
            const glm::vec3 ab = s.b - s.a;
            const float l2 = glm::dot(ab, ab);
            const float u = l2 > 0.0f ? glm::clamp(glm::dot(point - s.a, ab) / l2, 0.0f, 1.0f) : 0.0f;
            const glm::vec3 out = point - (s.a + ab * u);
            const float ol = glm::length(out);
            normal = ol > 1e-9f ? out / ol : -d;
        }
        hit = RayHit{s.userId, c.id, s.layer, point, normal, t};
    }
    return hit;
}

}  // namespace tu::physics
