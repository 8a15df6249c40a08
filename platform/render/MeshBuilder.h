#pragma once
// Meshes generated in code, in unit sizes the object's transform scales: nothing is loaded from disk.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/graphics/Renderers.h"

namespace tu::render {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Appends `other` moved by `offset`.
    void Append(const MeshData& other);
};

// Rod: radius 0.5, 1 tall, standing on its origin, the top edge rounded off.
// Collar: a ring of outer radius 0.5 in the X-Z plane, centred on its origin.
// ChainCollar: six links round the same circle. Sphere: radius 0.5. Cube: 1 × 1 × 1 centred.
// Plane: 1 × 1 in X-Z facing +Y. Coin: radius 0.5, 0.12 thick, faces ±Z.
MeshData BuildMesh(MeshKind kind);
// The collar's ring: the radius of its centre line and of its tube, in its mesh's units.
inline constexpr float kCollarRingRadius = 0.39f, kCollarTubeRadius = 0.11f;

// A ring-shaped link: a torus of `major` radius (centre of the tube) and tube radius `minor` in the
// X-Y plane, its long axis X stretched by `stretch` (1: round).
MeshData BuildLink(float major, float minor, float stretch, int rings, int sides);

// A surface of revolution about +Y through the (radius, height) profile points, with their normals
// given as (radial, vertical) pairs; `segments` around.
void AppendLathe(MeshData& out, const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals,
                 int segments);

}  // namespace tu::render
