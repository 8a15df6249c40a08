/*
 * Turns a physics actor's particles into the vertex, index and matrix arrays that draw a rope.
 * Particles are first blended between two physics states, may then be smoothed, and are sampled
 * along a spline into a centre line; from that line come either the rings of a capped tube or the
 * transforms of chain links. The tube's positions, surface coordinates and triangle list are built
 * by separate functions that agree only through ring order and ring size, so a change to one must
 * be made in the others. Output vectors are overwritten by each call.
 */
#include "platform/render/RopeMesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/physics/Solver.h"

namespace tu::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Link proportions relative to the chain's width: round wire, a link half again as long as wide.
constexpr float kLinkMajor = 0.30f, kLinkMinor = 0.17f, kLinkStretch = 1.55f;

// Any unit vector at right angles to `t`.
glm::vec3 AnyPerpendicular(glm::vec3 t) {
    // The helper axis switches to X once `t` is within about 26° of vertical, because the cross
    // product of nearly parallel vectors is too short to normalise.
    glm::vec3 a = std::abs(t.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return glm::normalize(glm::cross(t, a));
}

// The test is on the squared length, so vectors shorter than 1e-10, such as the difference of two
// coincident samples, give `fallback` exactly as passed.
glm::vec3 SafeNormalize(glm::vec3 v, glm::vec3 fallback) {
    float l2 = glm::dot(v, v);
    return l2 > 1e-20f ? v * (1.0f / std::sqrt(l2)) : fallback;
}

}  // namespace

void InterpolatedParticles(const physics::Solver& solver, physics::ActorId actor, float alpha,
                           std::vector<glm::vec3>& out) {
    out.clear();
    if (!solver.IsValid(actor)) return;
    std::span<const int32_t> idx = solver.ActorParticles(actor);
    std::span<const glm::vec3> cur = solver.Positions(), prev = solver.PreviousPositions();
    // When the two arrays differ in size the indices can't be trusted in the older one, so the
    // current positions are used without blending.
    const bool havePrev = prev.size() == cur.size();
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    out.resize(idx.size());
    for (size_t i = 0; i < idx.size(); ++i) {
        glm::vec3 c = cur[size_t(idx[i])];
        out[i] = havePrev ? prev[size_t(idx[i])] + (c - prev[size_t(idx[i])]) * alpha : c;
    }
}

void SmoothCentreLine(std::vector<glm::vec3>& p) {
    const size_t n = p.size();
    if (n < 3) return;
    // Holds the unsmoothed previous point, since p[i − 1] is already overwritten. Heights 0, 1, 0,
    // 1, 0 give 0.5 at both index 1 and index 2; reading the smoothed neighbour would give 0.375
    // at index 2.
    glm::vec3 before = p[0];
    for (size_t i = 1; i + 1 < n; ++i) {
        const glm::vec3 here = p[i];
        p[i] = 0.25f * before + 0.5f * here + 0.25f * p[i + 1];
        before = here;
    }
}

void SampleSpline(std::span<const glm::vec3> p, int subdivisions, std::vector<glm::vec3>& out) {
    out.clear();
    const size_t n = p.size();
    if (n == 0) return;
    if (n == 1) {
        out.push_back(p[0]);
        return;
    }
    subdivisions = std::max(1, subdivisions);
    out.reserve((n - 1) * size_t(subdivisions) + 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        // Uniform Catmull-Rom through p1..p2 with the phantom ends reflected: p0 = 2 p1 - p2.
        glm::vec3 p1 = p[i], p2 = p[i + 1];
        glm::vec3 p0 = i > 0 ? p[i - 1] : 2.0f * p1 - p2;
        glm::vec3 p3 = i + 2 < n ? p[i + 2] : 2.0f * p2 - p1;
        // q(t) = a t³ + b t² + c t + p1
        glm::vec3 a = 0.5f * (-p0 + 3.0f * p1 - 3.0f * p2 + p3);
        glm::vec3 b = 0.5f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3);
        glm::vec3 c = 0.5f * (p2 - p0);
        // `t` stops short of 1 because that point is the next segment's t = 0; the last point is
        // added once after the loops. Ten points at 3 subdivisions give 9 · 3 + 1 = 28 samples.
        for (int s = 0; s < subdivisions; ++s) {
            float t = float(s) / float(subdivisions);
            out.push_back(((a * t + b) * t + c) * t + p1);
        }
    }
    out.push_back(p[n - 1]);
}

int TubeRingCount(int centreCount, const TubeSettings& s) {
    return centreCount < 2 ? 0 : centreCount + 2 * std::max(0, s.capRings);
}

void BuildTubeVertices(std::span<const glm::vec3> c, float radius, const TubeSettings& s,
                       std::vector<MeshVertex>& out) {
    const int n = int(c.size());
    const int rings = TubeRingCount(n, s);
    // The upper limit matches the size of the `cs` and `sn` arrays. BuildTubeIndices doesn't
    // clamp, so it must be given a count already within this range.
    const int sides = std::clamp(s.sides, 3, 64);
    out.resize(size_t(rings) * size_t(sides));
    if (rings == 0) return;

    // Unit circle once per call; sides stay small so this costs little next to the rings.
    float cs[64], sn[64];
    const int k = sides;
    for (int j = 0; j < k; ++j) {
        float a = 2.0f * kPi * float(j) / float(k);
        cs[j] = std::cos(a);
        sn[j] = std::sin(a);
    }

    MeshVertex* v = out.data();
    auto ring = [&](glm::vec3 centre, glm::vec3 nrm, glm::vec3 bin, glm::vec3 t, float r, float cosT,
                    float sinT) {
        // Cap rings lean their normals along the tangent: n = cos θ · radial + sin θ · t.
        for (int j = 0; j < k; ++j) {
            glm::vec3 radial = nrm * cs[j] + bin * sn[j];
            v->position = centre + radial * r;
            v->normal = radial * cosT + t * sinT;
            ++v;
        }
    };

    glm::vec3 t0 = SafeNormalize(c[1] - c[0], glm::vec3(1, 0, 0));
    glm::vec3 nrm = AnyPerpendicular(t0);
    const int caps = std::max(0, s.capRings);

    // Start cap, from the pole inwards: θ runs from 90° down towards 0 (the tube's first ring).
    glm::vec3 b0 = glm::cross(t0, nrm);
    for (int i = caps; i >= 1; --i) {
        float th = 0.5f * kPi * float(i) / float(caps);
        float ct = std::cos(th), st = std::sin(th);
        // The tangent is negated so normals lean away from the tube, while `nrm` and `b0` stay as
        // they are to keep the angle running the same way as in the body. At i = caps the ring
        // shrinks to a point one radius beyond the end.
        ring(c[0] - t0 * (radius * st), nrm, b0, -t0, radius * ct, ct, st);
    }
    glm::vec3 t = t0;
    for (int i = 0; i < n; ++i) {
        // The tangent is taken across both neighbours and falls back to a one-sided difference at
        // the ends. If the neighbours coincide, the previous tangent is kept.
        glm::vec3 ahead = c[std::min(i + 1, n - 1)] - c[std::max(i - 1, 0)];
        t = SafeNormalize(ahead, t);
        // Parallel transport: drop the part of the last normal along the new tangent.
        nrm = SafeNormalize(nrm - t * glm::dot(nrm, t), AnyPerpendicular(t));
        ring(c[size_t(i)], nrm, glm::cross(t, nrm), t, radius, 1.0f, 0.0f);
    }
    // Reuses the frame of the last body ring, so cap vertices line up with it and the join has no
    // twist.
    glm::vec3 b1 = glm::cross(t, nrm);
    for (int i = 1; i <= caps; ++i) {
        float th = 0.5f * kPi * float(i) / float(caps);
        float ct = std::cos(th), st = std::sin(th);
        ring(c[size_t(n - 1)] + t * (radius * st), nrm, b1, t, radius * ct, ct, st);
    }
}

void BuildTubeSurfaceCoords(std::span<const glm::vec3> c, float radius, const TubeSettings& s,
                            std::vector<glm::vec3>& out) {
    const int n = int(c.size());
    const int rings = TubeRingCount(n, s);
    const int k = std::clamp(s.sides, 3, 64);
    out.resize(size_t(rings) * size_t(k));
    if (rings == 0) return;
    glm::vec3* v = out.data();
    auto ring = [&](float along) {
        for (int j = 0; j < k; ++j) {
            float a = 2.0f * kPi * float(j) / float(k);
            *v++ = {along, std::cos(a), std::sin(a)};
        }
    };
    const int caps = std::max(0, s.capRings);
    // Offsets before the first end are negative, from −radius at the pole, in the same order as
    // the cap rings of BuildTubeVertices.
    for (int i = caps; i >= 1; --i) ring(-radius * std::sin(0.5f * kPi * float(i) / float(caps)));
    float travelled = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i > 0) travelled += glm::length(c[size_t(i)] - c[size_t(i - 1)]);
        ring(travelled);
    }
    for (int i = 1; i <= caps; ++i) ring(travelled + radius * std::sin(0.5f * kPi * float(i) / float(caps)));
}

void BuildTubeIndices(int rings, int sides, std::vector<uint32_t>& out) {
    out.clear();
    if (rings < 2 || sides < 3) return;
    out.reserve(size_t(rings - 1) * size_t(sides) * 6);
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            // The modulo closes the ring: with 10 sides, j = 9 on ring 0 gives a = 9, b = 0, c =
            // 19, d = 10.
            uint32_t a = uint32_t(i * sides + j), b = uint32_t(i * sides + (j + 1) % sides);
            uint32_t c = a + uint32_t(sides), d = b + uint32_t(sides);
            // Rings advance along t and the angle turns from n to b = t × n: (a, b, d) faces outward.
            out.insert(out.end(), {a, b, d, a, d, c});
        }
}

MeshData BuildChainLink(float thickness) {
    // kLinkMinor is a wire diameter, hence the half. For thickness 1 the wire radius is 0.085,
    // which makes ChainLinkPitch 2 · (0.465 − 0.085) = 0.76.
    return BuildLink(kLinkMajor * thickness, kLinkMinor * thickness * 0.5f, kLinkStretch, 16, 8);
}

float ChainLinkPitch(float thickness) {
    // Interlocking links sit one inner length apart: 2 (a·stretch − wire radius).
    return 2.0f * (kLinkMajor * kLinkStretch - kLinkMinor * 0.5f) * thickness;
}

void BuildChainLinks(std::span<const glm::vec3> c, float pitch, std::vector<glm::mat4>& out) {
    out.clear();
    const size_t n = c.size();
    // Written as a negated comparison so that NaN is refused too; a pitch of zero would keep the
    // inner loop from ending.
    if (n < 2 || !(pitch > 0.0f)) return;
    glm::vec3 t = SafeNormalize(c[1] - c[0], glm::vec3(1, 0, 0));
    glm::vec3 nrm = AnyPerpendicular(t);
    float travelled = 0.0f;  // arc length from the start to c[i]
    float next = 0.5f * pitch;
    int linkIndex = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        glm::vec3 d = c[i + 1] - c[i];
        float len = std::sqrt(glm::dot(d, d));
        if (len <= 1e-7f) continue;
        t = d / len;
        nrm = SafeNormalize(nrm - t * glm::dot(nrm, t), AnyPerpendicular(t));
        // `next` carries over between segments, so spacing doesn't depend on where samples fall.
        // With pitch 0.1, a first segment of 0.22 gets links at 0.05 and 0.15, and the one at 0.25
        // waits for the next segment.
        while (next <= travelled + len) {
            glm::vec3 pos = c[i] + d * ((next - travelled) / len);
            glm::vec3 up = linkIndex % 2 == 0 ? nrm : glm::cross(t, nrm);
            // Crossing in this order keeps the matrix right-handed for odd and even links alike,
            // so it doesn't flip the triangles' winding.
            glm::vec3 side = glm::cross(t, up);
            out.push_back(
                glm::mat4(glm::vec4(t, 0), glm::vec4(up, 0), glm::vec4(side, 0), glm::vec4(pos, 1)));
            ++linkIndex;
            next += pitch;
        }
        travelled += len;
    }
}

}  // namespace tu::render
