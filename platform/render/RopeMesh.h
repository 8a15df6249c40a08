#pragma once
// Rope geometry built on the CPU every frame from the solver's particles: a tube swept along a
// Catmull-Rom spline through them, capped with half-spheres, or a chain of links laid along the same
// spline. Buffers are kept by the caller and reused, so a frame allocates nothing once warmed up.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "platform/physics/Ids.h"
#include "platform/render/MeshBuilder.h"

namespace tu::physics {
class Solver;
}

namespace tu::render {

struct TubeSettings {
    int sides = 10;        // vertices round each ring, 3..64
    int subdivisions = 3;  // spline samples per particle segment
    int capRings = 3;      // rings of each half-sphere end cap
};

// The actor's particles blended between the start and the end of the last physics step:
// p = prev + (cur - prev) * alpha. Clears `out` for an invalid actor.
void InterpolatedParticles(const physics::Solver& solver, physics::ActorId actor, float alpha,
                           std::vector<glm::vec3>& out);

// Evens out the particle chain before the spline goes through it: one pass of p_i ← ¼ p_{i−1} + ½ p_i +
// ¼ p_{i+1} with the ends held. Slack rope crumples into a zigzag one particle wide, which a spline
// through the particles keeps and the eye reads as a broken rope; this pass removes exactly that
// alternation (it maps +1, −1, +1 to 0) while bends several particles long barely move.
void SmoothCentreLine(std::vector<glm::vec3>& points);

// The spline through `points` sampled `subdivisions` times per segment (uniform Catmull-Rom, ends
// extrapolated), passing through every point.
void SampleSpline(std::span<const glm::vec3> points, int subdivisions, std::vector<glm::vec3>& out);

// Rings of a tube of `radius` along the sampled centre line, with caps, written into `out`.
// Frames are carried along by parallel transport so the surface does not twist where the rope bends.
void BuildTubeVertices(std::span<const glm::vec3> centre, float radius, const TubeSettings& settings,
                       std::vector<MeshVertex>& out);
// Surface coordinates of the same vertices, in the same order: metres along the centre line from the
// first end (the caps run just past either end) and the cosine and sine of the angle round it. Skin
// patterns (stripes, braid) are laid out by them.
void BuildTubeSurfaceCoords(std::span<const glm::vec3> centre, float radius, const TubeSettings& settings,
                            std::vector<glm::vec3>& out);
// Number of rings BuildTubeVertices makes for `centreCount` samples, and their triangle list, which
// stays the same as long as the count does.
int TubeRingCount(int centreCount, const TubeSettings& settings);
void BuildTubeIndices(int ringCount, int sides, std::vector<uint32_t>& out);

// The link a chain of `thickness` (its width) is made of, and the distance between link centres.
MeshData BuildChainLink(float thickness);
float ChainLinkPitch(float thickness);
// Link transforms every `pitch` along the sampled centre line, turning each link a quarter turn about
// the line from the one before so they interlock.
void BuildChainLinks(std::span<const glm::vec3> centre, float pitch, std::vector<glm::mat4>& out);

}  // namespace tu::render
