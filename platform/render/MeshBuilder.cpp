#include "platform/render/MeshBuilder.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace tu::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Profile of a quarter ellipse from (r, y0) on the side to (0, y0 + h) on the axis, normals of the
// ellipse (x/a², y/b²) normalised.
void RoundedTop(std::vector<glm::vec2>& p, std::vector<glm::vec2>& n, float r, float y0, float h, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float t = 0.5f * kPi * float(i) / float(steps);
        p.push_back({r * std::cos(t), y0 + h * std::sin(t)});
        n.push_back(glm::normalize(glm::vec2(std::cos(t) / r, std::sin(t) / h)));
    }
}

MeshData Rod() {
    // A flat foot, a straight side and a domed cap; duplicated profile points give hard edges.
    std::vector<glm::vec2> p, n;
    p.push_back({0.0f, 0.0f}), n.push_back({0, -1});
    p.push_back({0.5f, 0.0f}), n.push_back({0, -1});
    p.push_back({0.5f, 0.0f}), n.push_back({1, 0});
    p.push_back({0.5f, 0.93f}), n.push_back({1, 0});
    RoundedTop(p, n, 0.5f, 0.93f, 0.07f, 6);
    MeshData m;
    AppendLathe(m, p, n, 24);
    return m;
}

MeshData Sphere() {
    std::vector<glm::vec2> p, n;
    const int steps = 12;
    for (int i = 0; i <= steps; ++i) {
        float t = -0.5f * kPi + kPi * float(i) / float(steps);
        glm::vec2 d(std::cos(t), std::sin(t));
        p.push_back(d * 0.5f);
        n.push_back(d);
    }
    MeshData m;
    AppendLathe(m, p, n, 24);
    return m;
}

MeshData Cube() {
    MeshData m;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 nrm(0.0f);
            nrm[axis] = s;
            glm::vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = 1.0f;
            v[(axis + 2) % 3] = 1.0f;
            if (s < 0) std::swap(u, v);  // keep the winding counter-clockwise from outside
            uint32_t base = uint32_t(m.vertices.size());
            for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
                m.vertices.push_back({0.5f * (nrm + c.x * u + c.y * v), nrm});
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    return m;
}

MeshData Plane() {
    MeshData m;
    for (glm::vec2 c :
         {glm::vec2(-0.5f, -0.5f), glm::vec2(-0.5f, 0.5f), glm::vec2(0.5f, 0.5f), glm::vec2(0.5f, -0.5f)})
        m.vertices.push_back({{c.x, 0.0f, c.y}, {0, 1, 0}});
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

MeshData Coin() {
    // A lathe about Y laid onto Z: faces, a bevel and the rim.
    std::vector<glm::vec2> p, n;
    const float h = 0.06f, r = 0.5f, b = 0.04f;
    p.push_back({0.0f, -h}), n.push_back({0, -1});
    p.push_back({r - b, -h}), n.push_back({0, -1});
    p.push_back({r - b, -h}), n.push_back(glm::normalize(glm::vec2(1, -1)));
    p.push_back({r, -h + b}), n.push_back(glm::normalize(glm::vec2(1, -1)));
    p.push_back({r, -h + b}), n.push_back({1, 0});
    p.push_back({r, h - b}), n.push_back({1, 0});
    p.push_back({r, h - b}), n.push_back(glm::normalize(glm::vec2(1, 1)));
    p.push_back({r - b, h}), n.push_back(glm::normalize(glm::vec2(1, 1)));
    p.push_back({r - b, h}), n.push_back({0, 1});
    p.push_back({0.0f, h}), n.push_back({0, 1});
    MeshData m;
    AppendLathe(m, p, n, 28);
    // (x, y, z) -> (x, -z, y) turns +Y onto +Z and keeps the handedness.
    for (MeshVertex& v : m.vertices) {
        v.position = {v.position.x, -v.position.z, v.position.y};
        v.normal = {v.normal.x, -v.normal.z, v.normal.y};
    }
    return m;
}

MeshData ChainCollar() {
    // Links alternate flat and upright round the rod so they read as a chain, not a ring of beads.
    MeshData m;
    const int links = 6;
    const float ring = 0.38f;
    MeshData link = BuildLink(0.12f, 0.045f, 1.45f, 14, 8);
    for (int i = 0; i < links; ++i) {
        float a = 2.0f * kPi * float(i) / float(links);
        glm::vec3 c(ring * std::cos(a), 0.0f, ring * std::sin(a));
        glm::vec3 t(-std::sin(a), 0.0f, std::cos(a));  // along the circle
        glm::vec3 up(0, 1, 0);
        glm::vec3 out = glm::cross(t, up);
        bool flat = i % 2 == 0;
        glm::vec3 ex = t, ey = flat ? -out : up, ez = glm::cross(ex, ey);
        uint32_t base = uint32_t(m.vertices.size());
        for (const MeshVertex& v : link.vertices)
            m.vertices.push_back({c + ex * v.position.x + ey * v.position.y + ez * v.position.z,
                                  ex * v.normal.x + ey * v.normal.y + ez * v.normal.z});
        for (uint32_t idx : link.indices) m.indices.push_back(base + idx);
    }
    return m;
}

}  // namespace

void MeshData::Append(const MeshData& other) {
    uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

void AppendLathe(MeshData& out, const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals,
                 int segments) {
    const uint32_t base = uint32_t(out.vertices.size());
    const uint32_t rows = uint32_t(profile.size());
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * kPi * float(s) / float(segments);
        float c = std::cos(a), sn = std::sin(a);
        for (uint32_t i = 0; i < rows; ++i) {
            glm::vec2 p = profile[i], n = normals[i];
            out.vertices.push_back(
                {{p.x * c, p.y, -p.x * sn}, glm::normalize(glm::vec3(n.x * c, n.y, -n.x * sn))});
        }
    }
    // Profiles run bottom to top; with the angle turning from +X towards -Z this winds outward.
    for (int s = 0; s < segments; ++s)
        for (uint32_t i = 0; i + 1 < rows; ++i) {
            uint32_t a = base + uint32_t(s) * rows + i, b = a + rows;
            if (profile[i] == profile[i + 1]) continue;  // a hard edge, no area
            out.indices.insert(out.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
}

MeshData BuildLink(float major, float minor, float stretch, int rings, int sides) {
    MeshData m;
    for (int i = 0; i <= rings; ++i) {
        float u = 2.0f * kPi * float(i) / float(rings);
        glm::vec3 centre(major * std::cos(u) * stretch, major * std::sin(u), 0.0f);
        // Normal of the stretched centre line within the plane: of the ellipse x²/(a²) + y²/(b²).
        glm::vec3 radial = glm::normalize(glm::vec3(std::cos(u) / stretch, std::sin(u), 0.0f));
        for (int j = 0; j <= sides; ++j) {
            float v = 2.0f * kPi * float(j) / float(sides);
            glm::vec3 n = radial * std::cos(v) + glm::vec3(0, 0, 1) * std::sin(v);
            m.vertices.push_back({centre + n * minor, n});
        }
    }
    const uint32_t row = uint32_t(sides + 1);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            uint32_t a = uint32_t(i) * row + uint32_t(j), b = a + row;
            m.indices.insert(m.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    return m;
}

MeshData BuildMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Rod:
            return Rod();
        case MeshKind::Collar: {
            MeshData m = BuildLink(kCollarRingRadius, kCollarTubeRadius, 1.0f, 32, 10);
            // Lay the ring into X-Z: (x, y, z) -> (x, z, -y).
            for (MeshVertex& v : m.vertices) {
                v.position = {v.position.x, v.position.z, -v.position.y};
                v.normal = {v.normal.x, v.normal.z, -v.normal.y};
            }
            return m;
        }
        case MeshKind::ChainCollar:
            return ChainCollar();
        case MeshKind::Sphere:
            return Sphere();
        case MeshKind::Cube:
            return Cube();
        case MeshKind::Plane:
            return Plane();
        case MeshKind::Coin:
            return Coin();
    }
    return Cube();
}

}  // namespace tu::render
