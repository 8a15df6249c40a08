/*
 * Turns a rope description into the arrays a solver starts from, and maps control points back to
 * particles. The functions that take a whole blueprint first make a repaired copy, so the
 * arithmetic after it can rely on positive sizes and at least two finite path points. Particle
 * count comes from the rest length, while placement follows the path, so the two lengths may
 * differ. Nothing is kept between calls, so a faulty blueprint is warned about again on each one.
 */
#include "platform/physics/RopeBlueprint.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/log/Log.h"

namespace tu::physics {
namespace {

constexpr int kMaxParticles = 4096;  // per rope; far above any level rope

bool Finite(float v) {
    return std::isfinite(v);
}

// The blueprint with every invalid value replaced by a safe default, each fault logged once.
RopeBlueprint Sanitised(const RopeBlueprint& in) {
    RopeBlueprint b = in;
    if (!Finite(b.thickness) || b.thickness <= 0.0f) {
        Log::Warning("physics: rope thickness ", in.thickness, " is invalid, using 0.03");
        b.thickness = 0.03f;
    }
    if (!Finite(b.resolution) || b.resolution <= 0.0f) {
        Log::Warning("physics: rope resolution ", in.resolution, " is invalid, using 1");
        b.resolution = 1.0f;
    }
    if (!Finite(b.particleMass) || b.particleMass <= 0.0f) {
        Log::Warning("physics: rope particle mass ", in.particleMass, " is invalid, using 0.1");
        b.particleMass = 0.1f;
    }
    if (!Finite(b.bendStiffness) || b.bendStiffness < 0.0f || b.bendStiffness > 1.0f) {
        Log::Warning("physics: rope bend stiffness ", in.bendStiffness, " is not in [0, 1], clamped");
        // A finite 1.7 becomes 1, but NaN and infinity both become 0.
        b.bendStiffness = Finite(b.bendStiffness) ? std::clamp(b.bendStiffness, 0.0f, 1.0f) : 0.0f;
    }
    bool pathOk = b.path.size() >= 2;
    for (const glm::vec3& p : b.path) pathOk = pathOk && Finite(p.x) && Finite(p.y) && Finite(p.z);
    if (!pathOk) {
        Log::Warning("physics: rope path needs two or more finite points, using a unit segment");
        b.path = {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f)};
    }
    if (!Finite(b.restLength) || b.restLength < 0.0f) {
        Log::Warning("physics: rope rest length ", in.restLength, " is invalid, using the path length");
        b.restLength = 0.0f;
    }
    // Runs after the path repair, so the length belongs to the path actually used. Coincident
    // points still leave 0 here.
    if (b.restLength == 0.0f) b.restLength = PathLength(b.path);
    return b;
}

int CountFor(const RopeBlueprint& b) {
    const float spacing = 2.0f * b.thickness / b.resolution;
    // The small slack keeps a length that is an exact multiple of the spacing from gaining a particle.
    const float segments = std::ceil(b.restLength / spacing - 1e-3f);
    // Written as a negation so that NaN is capped too, and the conversion to int below stays in
    // range.
    if (!(segments < float(kMaxParticles))) {
        Log::Warning("physics: rope would have more than ", kMaxParticles, " particles, capped");
        return kMaxParticles;
    }
    // Thickness 0.03 and resolution 1 give spacing 0.06; length 1 then needs 17 segments, so 18
    // particles. A zero length still gets two.
    return std::max(2, int(segments) + 1);
}

// Arc length along the path of each control point.
std::vector<float> ControlArcLengths(const std::vector<glm::vec3>& path) {
    std::vector<float> s(path.size(), 0.0f);
    for (size_t i = 1; i < path.size(); ++i) s[i] = s[i - 1] + glm::distance(path[i - 1], path[i]);
    return s;
}

}  // namespace

float PathLength(const std::vector<glm::vec3>& path) {
    float length = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
    return length;
}

int ParticleCount(const RopeBlueprint& blueprint) {
    return CountFor(Sanitised(blueprint));
}

float BendStiffness(const RopeBlueprint& blueprint) {
    return Sanitised(blueprint).bendStiffness;
}

RopeSolverData BuildParticles(const RopeBlueprint& blueprint) {
    const RopeBlueprint b = Sanitised(blueprint);
    const int n = CountFor(b);
    const std::vector<float> arc = ControlArcLengths(b.path);
    const float pathLength = arc.back();
    // CountFor returns at least 2, so n - 1 is never zero here or in the loop below.
    const float restSpacing = b.restLength / float(n - 1);

    RopeSolverData d;
    d.Positions.resize(n);
    d.RestPositions.resize(n);
    d.Orientations.assign(n, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    d.RestOrientations.assign(n, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    d.Velocities.assign(n, glm::vec3(0.0f));
    d.AngularVelocities.assign(n, glm::vec3(0.0f));
    d.InvMasses.assign(n, 1.0f / b.particleMass);
    d.InvRotationalMasses.assign(n, 0.0f);
    d.Phases.assign(n, 0);
    d.PrincipalRadii.assign(n, glm::vec3(b.thickness));
    d.Colors.assign(n, b.color);

    // Walk the polyline once, placing particle i at arc length i / (n - 1) of the path.
    size_t span = 0;
    for (int i = 0; i < n; ++i) {
        const float s = pathLength * float(i) / float(n - 1);
        while (span + 2 < b.path.size() && arc[span + 1] < s) ++span;
        // s never decreases, so span only moves forward, and it stops at the last span to keep
        // span + 1 a valid index. With arc lengths 0, 1, 4 and n = 5, particle 2 has s = 2 and
        // lies a third into span 1.
        const float spanLength = arc[span + 1] - arc[span];
        // Repeated control points make a span of zero length, which would otherwise divide by
        // zero.
        const float t = spanLength > 0.0f ? std::clamp((s - arc[span]) / spanLength, 0.0f, 1.0f) : 0.0f;
        d.Positions[i] = glm::mix(b.path[span], b.path[span + 1], t);
        // Uses the rest spacing, not the spacing on the path; the solver derives segment rest
        // lengths from these x values.
        d.RestPositions[i] = glm::vec4(restSpacing * float(i), 0.0f, 0.0f, 1.0f);
    }
    return d;
}

int ParticleAtControlPoint(const RopeBlueprint& blueprint, int controlPoint, int particleCount) {
    const RopeBlueprint b = Sanitised(blueprint);
    if (controlPoint < 0 || controlPoint >= int(b.path.size())) {
        Log::Warning("physics: control point ", controlPoint, " is not on the path, using the nearest end");
        controlPoint = std::clamp(controlPoint, 0, int(b.path.size()) - 1);
    }
    const std::vector<float> arc = ControlArcLengths(b.path);
    // With arc lengths 0, 1, 4, control point 1 gives u = 0.25; among 10 particles that is 2.25,
    // rounded to index 2.
    const float u = arc.back() > 0.0f ? arc[controlPoint] / arc.back() : 0.0f;
    return std::clamp(int(std::lround(u * float(particleCount - 1))), 0, std::max(0, particleCount - 1));
}

}  // namespace tu::physics
