// The CPU side of the renderer: rope tubes and chains, generated meshes, effects, the letterbox and
// the sprite table. No GL needed.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <set>
#include <string>

#include "platform/physics/Solver.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/render/EffectParticles.h"
#include "platform/render/Letterbox.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RopeMesh.h"
#include "platform/render/SpriteTable.h"

namespace {

using namespace tu;
using namespace tu::render;

// Points on a rising arc of 3 radians, both ends included, which is why the angle is divided by n
// - 1; n must be at least 2 or that division is by zero. The height climbs to just under 0.1, so
// only x and z lie on the circle.
std::vector<glm::vec3> Arc(int n, float radius) {
    std::vector<glm::vec3> p;
    for (int i = 0; i < n; ++i) {
        float a = 3.0f * float(i) / float(n - 1);
        p.push_back({radius * std::cos(a), 0.1f * float(i) / float(n), radius * std::sin(a)});
    }
    return p;
}

TEST(RopeMesh, SplinePassesThroughEveryParticleAndStaysNearTheCurve) {
    for (int sub : {1, 2, 4}) {
        SCOPED_TRACE(sub);
        std::vector<glm::vec3> pts = Arc(30, 0.5f), out;
        SampleSpline(pts, sub, out);
        // Each gap between particles yields sub samples and the last particle one more: 30 points
        // at sub 4 give 29 × 4 + 1 = 117. Every sub-th sample is therefore an input particle,
        // which the next check relies on.
        ASSERT_EQ(out.size(), (pts.size() - 1) * size_t(sub) + 1);
        for (size_t i = 0; i < pts.size(); ++i) EXPECT_LT(glm::distance(out[i * size_t(sub)], pts[i]), 1e-5f);
        // Measured in x and z only, because the arc also climbs in y.
        for (const glm::vec3& q : out) EXPECT_NEAR(glm::length(glm::vec2(q.x, q.z)), 0.5f, 0.002f);
    }
}

TEST(RopeMesh, SmoothingRemovesAOneParticleZigzagButKeepsEndsAndLongBends) {
    // A straight rope crumpled sideways every other particle, as slack rope lies on the floor.
    std::vector<glm::vec3> zigzag;
    // Even points sit at z -0.02 and odd ones at +0.02, so both ends, 0 and 20, are off the middle
    // line and would show it if smoothing moved them.
    for (int i = 0; i < 21; ++i) zigzag.push_back({0.05f * float(i), 0.025f, (i % 2 ? 0.02f : -0.02f)});
    std::vector<glm::vec3> smooth = zigzag;
    SmoothCentreLine(smooth);
    EXPECT_EQ(smooth.front(), zigzag.front());
    EXPECT_EQ(smooth.back(), zigzag.back());
    // Each inner point has two neighbours on the other side, so a quarter-half-quarter average,
    // for one, gives 0.5 × 0.02 - 2 × 0.25 × 0.02 = 0. The neighbours have to be read before they
    // are smoothed themselves.
    for (size_t i = 1; i + 1 < smooth.size(); ++i) EXPECT_NEAR(smooth[i].z, 0.0f, 1e-6f) << i;
    // A bend over many particles (a wrap round a rod) moves by a small part of the rope's radius.
    std::vector<glm::vec3> arc = Arc(40, 0.5f), bent = arc;
    SmoothCentreLine(bent);
    for (size_t i = 0; i < arc.size(); ++i) EXPECT_LT(glm::distance(arc[i], bent[i]), 0.005f) << i;
}

TEST(RopeMesh, TubeSurfaceIsOneRadiusFromTheCentreWithOutwardNormalsAndClosedCaps) {
    std::vector<glm::vec3> centre;
    SampleSpline(Arc(20, 0.4f), 3, centre);
    TubeSettings s;
    std::vector<MeshVertex> v;
    const float r = 0.03f;
    BuildTubeVertices(centre, r, s, v);
    // The ring count covers the cap rings at both ends as well as one ring for each centre point.
    const int rings = TubeRingCount(int(centre.size()), s);
    ASSERT_EQ(v.size(), size_t(rings * s.sides));
    // Body rings: on the radius, normals unit and pointing away from the centre line.
    for (size_t i = 0; i < centre.size(); ++i)
        for (int j = 0; j < s.sides; ++j) {
            // The first cap's rings come before the body, so centre point i owns the ring that
            // starts at vertex (i + capRings) × sides.
            const MeshVertex& m = v[(i + size_t(s.capRings)) * size_t(s.sides) + size_t(j)];
            glm::vec3 d = m.position - centre[i];
            EXPECT_NEAR(glm::length(d), r, 1e-4f);
            EXPECT_NEAR(glm::length(m.normal), 1.0f, 1e-3f);
            // The offset has length r and the normal length 1, so a dot product above 0.9 r keeps
            // the two within about 26° of each other.
            EXPECT_GT(glm::dot(d, m.normal), 0.9f * r);
        }
    // The caps end in a point one radius beyond each end particle.
    glm::vec3 t0 = glm::normalize(centre[1] - centre[0]);
    // The first ring is the cap's pole: it lies one radius back along the starting direction, and
    // its vertices share a single point, as the next check shows.
    EXPECT_NEAR(glm::dot(v[0].position - centre.front(), -t0), r, 1e-4f);
    EXPECT_LT(glm::distance(v[0].position, v[1].position), 1e-5f);
    // Every ring shares each side's triangles with the next; winding faces outward.
    std::vector<uint32_t> idx;
    BuildTubeIndices(rings, s.sides, idx);
    // Between neighbouring rings each side is a quad of two triangles, hence six indices. A ring
    // has no doubled seam vertex, so the last side has to wrap round to vertex 0 of its ring.
    ASSERT_EQ(idx.size(), size_t(rings - 1) * size_t(s.sides) * 6);
    int outward = 0, total = 0;
    for (size_t k = 0; k < idx.size(); k += 3) {
        const MeshVertex &a = v[idx[k]], &b = v[idx[k + 1]], &c = v[idx[k + 2]];
        glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        // Where a ring shrinks to a point, one triangle of the quad has no area and so no
        // direction to test; it is left out of the total too.
        if (glm::length(n) < 1e-9f) continue;  // slivers at the cap poles
        ++total;
        // The cross product points to the side from which the corners run anticlockwise; it must
        // agree with the summed corner normals.
        outward += glm::dot(n, a.normal + b.normal + c.normal) > 0;
    }
    EXPECT_EQ(outward, total);
}

// Patterns follow the rope: the coordinate along it is the arc length at each ring (so a stripe keeps
// its spacing however the rope is laid), and the angle round it matches the vertex's place on the ring.
TEST(RopeMesh, SurfaceCoordinatesRunAlongTheRopeAndRoundIt) {
    std::vector<glm::vec3> centre;
    SampleSpline(Arc(20, 0.4f), 3, centre);
    TubeSettings s;
    const float r = 0.03f;
    std::vector<MeshVertex> v;
    std::vector<glm::vec3> uv;
    BuildTubeVertices(centre, r, s, v);
    BuildTubeSurfaceCoords(centre, r, s, uv);
    ASSERT_EQ(uv.size(), v.size());
    float arc = 0.0f;
    for (size_t i = 0; i < centre.size(); ++i) {
        if (i > 0) arc += glm::distance(centre[i], centre[i - 1]);
        const size_t ring = (i + size_t(s.capRings)) * size_t(s.sides);
        // x is the running length of the centre line up to this ring, summed here from the same
        // samples the mesh was built on.
        EXPECT_NEAR(uv[ring].x, arc, 1e-4f);
        // The same angle round every ring: the ring's first vertex sits at angle 0.
        for (int j = 0; j < s.sides; ++j) {
            const glm::vec3& c = uv[ring + size_t(j)];
            // y and z carry the cosine and sine of the angle round the rope. The expected angle
            // goes through atan2 as well, so that both fold into the same range: three quarters of
            // a turn becomes minus a quarter.
            EXPECT_NEAR(
                std::atan2(c.z, c.y),
                std::atan2(std::sin(2 * 3.14159265f * j / s.sides), std::cos(2 * 3.14159265f * j / s.sides)),
                1e-4f);
        }
    }
    // Caps run just past both ends, never backwards along the rope.
    EXPECT_NEAR(uv.front().x, -r, 1e-4f);
    EXPECT_NEAR(uv.back().x, arc + r, 1e-4f);
    // Compares the first vertex of each ring with the last vertex of the ring before it, with a
    // little room for rounding.
    for (size_t k = size_t(s.sides); k < uv.size(); k += size_t(s.sides))
        EXPECT_GE(uv[k].x, uv[k - 1].x - 1e-6f);
}

TEST(RopeMesh, DegenerateInputsMakeNoGeometry) {
    TubeSettings s;
    // Starts with five vertices, so an empty result proves that the builder clears its output even
    // when a single point gives it nothing to build.
    std::vector<MeshVertex> v(5);
    std::vector<glm::vec3> one = {{0, 0, 0}};
    BuildTubeVertices(one, 0.03f, s, v);
    EXPECT_TRUE(v.empty());
    // Coincident particles (a rope shrunk to nothing) still give finite vertices.
    std::vector<glm::vec3> same(6, glm::vec3(1, 2, 3));
    // The points give no direction, and normalising a zero vector would spread NaN into positions
    // and normals. Only finite values are asked for; the number of vertices is left open.
    BuildTubeVertices(same, 0.03f, s, v);
    for (const MeshVertex& m : v) EXPECT_TRUE(std::isfinite(m.position.x) && std::isfinite(m.normal.y));
    std::vector<glm::mat4> links;
    BuildChainLinks(same, 0.05f, links);
    EXPECT_TRUE(links.empty());
}

TEST(RopeMesh, ChainLinksArePitchApartAndTurnAQuarterEachLink) {
    std::vector<glm::vec3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const float pitch = ChainLinkPitch(0.06f);
    std::vector<glm::mat4> links;
    BuildChainLinks(line, pitch, links);
    // This is the count of links centred at half a pitch and then every pitch up to the line's
    // length of 2. A pitch of 0.1, for example, would give floor(1.95 / 0.1) + 1 = 20.
    ASSERT_EQ(links.size(), size_t(std::floor((2.0f - 0.5f * pitch) / pitch)) + 1);
    for (size_t i = 1; i < links.size(); ++i) {
        // Column 3 of a link's matrix is its centre, column 0 its axis along the rope and column 1
        // a sideways axis, which is at right angles to that of the link before.
        EXPECT_NEAR(glm::distance(glm::vec3(links[i][3]), glm::vec3(links[i - 1][3])), pitch, 1e-4f);
        EXPECT_NEAR(glm::dot(glm::vec3(links[i][1]), glm::vec3(links[i - 1][1])), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(glm::vec3(links[i][0]), glm::vec3(1, 0, 0)), 1.0f, 1e-4f);
    }
    // Consecutive links overlap: each is longer than the pitch, so they interlock.
    MeshData link = BuildChainLink(0.06f);
    float minX = 1e9f, maxX = -1e9f;
    for (const MeshVertex& v : link.vertices)
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
    EXPECT_GT(maxX - minX, pitch * 1.3f);
}

TEST(RopeMesh, InterpolationBlendsTheLastTwoSteps) {
    physics::Solver solver;
    auto level = physics::testing::BuildLevelScene(solver, 1);
    solver.Step(0.04f);
    // The second step makes the previous positions the result of a real step too, instead of the
    // state the level was built in.
    solver.Step(0.04f);
    std::vector<glm::vec3> a, b, half;
    InterpolatedParticles(solver, level.ropes[0], 0.0f, a);
    InterpolatedParticles(solver, level.ropes[0], 1.0f, b);
    InterpolatedParticles(solver, level.ropes[0], 0.5f, half);
    auto idx = solver.ActorParticles(level.ropes[0]);
    ASSERT_EQ(b.size(), idx.size());
    float moved = 0;
    for (size_t i = 0; i < idx.size(); ++i) {
        // Factor 1 must give the latest step and factor 0 the one before it, to the last bit, so
        // these two are compared without tolerance.
        EXPECT_EQ(b[i], solver.Positions()[size_t(idx[i])]);
        EXPECT_EQ(a[i], solver.PreviousPositions()[size_t(idx[i])]);
        EXPECT_LT(glm::distance(half[i], 0.5f * (a[i] + b[i])), 1e-6f);
        moved = std::max(moved, glm::distance(a[i], b[i]));
    }
    // Without any movement both steps would be equal, and the blend checks above would pass for
    // whatever factor was used.
    EXPECT_GT(moved, 1e-4f) << "a fresh rope falls during the step";
    // A default ActorId names no rope. The vector still holds the earlier result, so this also
    // checks that it is emptied.
    InterpolatedParticles(solver, physics::ActorId{}, 0.5f, a);
    EXPECT_TRUE(a.empty());
}

TEST(Meshes, EveryKindIsClosedEnoughAndHasUnitNormals) {
    struct Case {
        MeshKind kind;
        glm::vec3 lo, hi;  // expected bounds
    };
    const Case cases[] = {
        {MeshKind::Rod, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
        {MeshKind::Collar, {-0.5f, -0.11f, -0.5f}, {0.5f, 0.11f, 0.5f}},
        {MeshKind::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f)},
        {MeshKind::Cube, glm::vec3(-0.5f), glm::vec3(0.5f)},
        {MeshKind::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {MeshKind::Coin, {-0.5f, -0.5f, -0.06f}, {0.5f, 0.5f, 0.06f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        MeshData m = BuildMesh(c.kind);
        ASSERT_FALSE(m.indices.empty());
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
        }
        // One distance over all three axes; the slack of 0.02 leaves room for round shapes whose
        // flat facets fall a little short of the true extent.
        EXPECT_LT(glm::distance(lo, c.lo), 0.02f);
        EXPECT_LT(glm::distance(hi, c.hi), 0.02f);
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    }
    MeshData chain = BuildMesh(MeshKind::ChainCollar);
    EXPECT_GT(chain.vertices.size(), BuildMesh(MeshKind::Collar).vertices.size());
}

// The particles must be a pure function of the effect's state, with nothing carried from call to
// call. Each call here gets a fresh vector, so the test does not settle whether EmitBillboards
// clears or appends.
TEST(Effects, SameSeedAndTimeGiveTheSameParticlesAndEachKindFades) {
    for (auto kind :
         {ParticleEffect::Kind::Puff, ParticleEffect::Kind::LockExplosion, ParticleEffect::Kind::Confetti}) {
        SCOPED_TRACE(int(kind));
        EffectState s;
        s.kind = kind;
        s.seed = 11;
        s.duration = 1.0f;
        s.elapsed = 0.3f;
        std::vector<Billboard> a, b, other;
        EmitBillboards(s, a);
        EmitBillboards(s, b);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
        s.seed = 12;
        EmitBillboards(s, other);
        // The sizes are compared first, so the loop runs only when they match and cannot read past
        // the end of the shorter list.
        bool differs = other.size() != a.size();
        for (size_t i = 0; !differs && i < a.size(); ++i) differs = other[i].position != a[i].position;
        EXPECT_TRUE(differs);
        s.elapsed = 1.01f;
        std::vector<Billboard> done;
        EmitBillboards(s, done);
        EXPECT_TRUE(done.empty()) << "nothing outlives the effect";
    }
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < 1000; ++i) {
        float h = Hash01(3, i, 0);
        ASSERT_GE(h, 0.0f);
        ASSERT_LT(h, 1.0f);
        seen.insert(uint32_t(h * 100));
    }
    // Each value falls in one of 100 buckets, and 1000 draws must reach them all. The inputs are
    // fixed, so the result is the same on every run; a change to the hash could miss a bucket by
    // plain chance, at odds of roughly 1 in 230.
    EXPECT_EQ(seen.size(), 100u) << "hash values spread over the unit interval";
}

// The cases pin the limits on both sides. 1000 × 960 is too wide, so the width becomes 960 × 3/4 =
// 720 with (1000 - 720) / 2 = 140 on each side. 300 × 960 is too tall, so the height becomes 700,
// a shape of 3:7, with 130 above and below. A drawable without width gives an empty box.
TEST(Letterbox, UsesPhoneAndTabletShapesWholeAndBarsTheRest) {
    struct Case {
        glm::ivec2 drawable, size, origin;
    };
    const Case cases[] = {
        {{540, 960}, {540, 960}, {0, 0}},     {{1080, 1920}, {1080, 1920}, {0, 0}},
        {{1080, 2340}, {1080, 2340}, {0, 0}},  // 9:19.5 phone
        {{1536, 2048}, {1536, 2048}, {0, 0}},  // 3:4 tablet
        {{1000, 960}, {720, 960}, {140, 0}},   // wide window: 3:4 with bars left and right
        {{300, 960}, {300, 700}, {0, 130}},    // taller than any phone: bars above and below
        {{0, 100}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        Letterbox b = Letterbox::Fit(c.drawable);
        EXPECT_EQ(b.size, c.size);
        EXPECT_EQ(b.origin, c.origin);
    }
    // A high-DPI window of 500 × 480 logical pixels with a 1000 × 960 drawable.
    Letterbox b = Letterbox::Fit({1000, 960});
    // The point is first scaled from window to drawable pixels, 250 × 1000 / 500 = 500, then the
    // left bar of 140 is taken off, leaving 360. At mid-height y is 480 whichever way the axis
    // runs, so this does not test its direction.
    glm::vec2 p = b.WindowToLayout({250, 240}, {500, 480}, {1000, 960});
    EXPECT_EQ(p, glm::vec2(360, 480));
}

TEST(Sprites, IconsComeFromEmojiAndShapesFromTheTable) {
    struct Case {
        const char* id;
        SpriteLook::Shape shape;
        uint32_t codepoint;
    };
    const Case cases[] = {
        {"coin", SpriteLook::Shape::Emoji, 0x1FA99},
        {"gift", SpriteLook::Shape::Emoji, 0x1F381},
        {"key", SpriteLook::Shape::Emoji, 0x1F511},
        {"lock", SpriteLook::Shape::Emoji, 0x1F512},
        {"hand", SpriteLook::Shape::Emoji, 0x1F446},
        {"star", SpriteLook::Shape::Emoji, 0x2B50},
        {"gear", SpriteLook::Shape::Emoji, 0x2699},
        {"speaker", SpriteLook::Shape::Emoji, 0x1F50A},
        {"emoji:1F3C6", SpriteLook::Shape::Emoji, 0x1F3C6},
        {"panel", SpriteLook::Shape::RoundedRect, 0},
        {"ring", SpriteLook::Shape::Ring, 0},
        {"", SpriteLook::Shape::Rect, 0},
        {"emoji:zz", SpriteLook::Shape::RoundedRect, 0},
        {"no-such-sprite", SpriteLook::Shape::RoundedRect, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The last rows are the fallbacks: an empty id is a plain rectangle, while an unknown name
        // or an emoji id whose digits are not hexadecimal becomes a rounded one with codepoint 0.
        SpriteLook l = FindSprite(c.id);
        EXPECT_EQ(l.shape, c.shape);
        EXPECT_EQ(l.codepoint, c.codepoint);
    }
    int n = 0;
    // The call sets n to the length of the table, so it has to come before the loop. Inserting an
    // id that is already in the set reports false, which marks a duplicate.
    const SpriteEntry* e = SpriteEntries(n);
    std::set<std::string> ids;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(ids.insert(e[i].id).second) << "duplicate id " << e[i].id;
}

}  // namespace
