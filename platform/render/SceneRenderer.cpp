/*
 * Draws a scene with OpenGL, camera by camera, in a fixed order of passes: sky, floor, flat props,
 * soft blob shadows, solid meshes and rope tubes, chains, then particle billboards. Draw clears
 * the frame and hands the scene's enabled cameras to DrawCamera, which gathers the visible
 * renderers into lists and fills scratch vectors that later passes read. The order matters: rope
 * centre lines are built once for both shadows and tubes, and shadows must land after the floor
 * and planes but before anything that stands on them. The passes also hand GL state to one
 * another, such as the current program, depth writes and blending, so moving one can break the
 * next. Until Init has succeeded with a current GL context, Draw only clears to black.
 */
#include "platform/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_map>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/EnvironmentLook.h"
#include "platform/graphics/Renderers.h"
#include "platform/graphics/SkinPattern.h"
#include "platform/log/Log.h"
#include "platform/physics/Solver.h"
#include "platform/render/EffectParticles.h"
#include "platform/render/GlProgram.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RopeMesh.h"
#include "platform/render/SceneShaders.h"
#include "platform/render/SkinProgram.h"

namespace tu::render {

namespace {

using namespace shaders;

// Splices a shared GLSL chunk between the head and body of a shader. Callers take c_str() of the
// temporary inside the BuildProgram call, where it stays alive until that call returns.
std::string Join(const char* a, const char* b, const char* c) {
    return std::string(a) + b + c;
}

// Plain handles with no destructor: copying one copies the GL names, so exactly one owner may pass
// it to Release.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// Buffers of one rope tube, kept between frames and refilled in BuildRopes as the rope moves.
struct RopeGpu {
    GpuMesh mesh;
    GLuint coordVbo = 0;  // surface coordinates for skin patterns
    // Ring and side counts the index buffer was last built for. No tube has -1 rings, so a new
    // entry is sure to upload its indices the first time.
    int rings = -1;
    int sides = 0;
    // Value of Impl::frame when the rope was last built; an entry that lags behind is released at
    // the end of BuildRopes.
    uint64_t seenFrame = 0;
};

// Uniform locations in the lit program. A name the linker dropped gives -1, which the glUniform
// calls silently ignore.
struct LitUniforms {
    GLint model, normalMat, viewProj, outlinePx, viewportPx, projScale, color, emission, lightDir, lightColor,
        skyAmbient, groundAmbient, cameraPos, specular, mode;
};

// Describes MeshVertex to the bound vertex array: position in attribute 0, a second vec3 straight
// after it in attribute 1. glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at
// that moment, so the vertex buffer must be bound first.
void SetupMeshAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(sizeof(glm::vec3)));
}

GpuMesh Upload(const MeshData& m) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    // The element buffer binding is stored in the vertex array, so it has to be made while g.vao
    // is bound. That is also why the vertex array is unbound before anything else can bind another
    // index buffer into it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    SetupMeshAttributes();
    glBindVertexArray(0);
    g.indexCount = GLsizei(m.indices.size());
    return g;
}

// Deletes what exists and zeroes the handles, so a second call on the same mesh does nothing.
void Release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g = {};
}

// The instance matrix of draws that are not instanced: attributes 2..5 read constant identity columns.
void IdentityInstance() {
    // Disabling an array changes the bound vertex array, while the constant set by
    // glVertexAttrib4f belongs to the context. The mesh's own vertex array must therefore be bound
    // before this call. The comparisons become 1.0 or 0.0, so i = 2 gives the column (0, 0, 1, 0).
    for (int i = 0; i < 4; ++i) {
        glDisableVertexAttribArray(GLuint(2 + i));
        glVertexAttrib4f(GLuint(2 + i), i == 0, i == 1, i == 2, i == 3);
    }
}

// One corner of a blob shadow. shape.xy runs from -1 to 1 across the quad and shape.z carries the
// strength, equal at all four corners so interpolation leaves it unchanged.
struct ShadowVertex {
    glm::vec3 position;
    glm::vec3 shape;
};

// One corner of a camera-facing quad. corner.xy runs from -1 to 1 and corner.z carries the
// billboard's shape number as a float. Init sets the attribute offsets 12 and 24 by hand, so they
// must follow any change to this layout.
struct BillboardVertex {
    glm::vec3 position;
    glm::vec3 corner;
    glm::vec4 color;
};

struct Specular {
    float strength, power;
};

// Lit leaves the switch and shares the final return with any value outside the enumerators, so the
// function has a result for every input.
Specular SpecularFor(Material::Shading s) {
    switch (s) {
        case Material::Shading::Rope:
            return {0.30f, 28.0f};
        case Material::Shading::Chain:
            return {0.65f, 40.0f};
        case Material::Shading::Unlit:
            return {0.0f, 1.0f};
        case Material::Shading::Lit:
            break;
    }
    return {0.18f, 20.0f};
}

bool InMask(const Camera& cam, const GameObject& o) {
    // The layer is wrapped to 0..31 because shifting a 32-bit value by 32 or more is undefined;
    // layer 33 therefore tests the same bit as layer 1.
    return (cam.cullingMask >> (o.layer & 31)) & 1u;
}

}  // namespace

// Owns the GL objects and the per-frame scratch. The passes communicate through its members:
// Gather fills the lists, the shadow and rope steps fill shadowVerts, links and chains, and the
// drawing passes consume them.
struct SceneRenderer::Impl {
    bool ready = false;
    GLuint lit = 0, shadow = 0, shadowResolve = 0, background = 0, floor = 0, billboard = 0;
    LitUniforms u{};
    GLint shadowViewProj = -1, shadowColor = -1, shadowResolveColor = -1, bgTop = -1, bgBottom = -1,
          floorViewProj = -1, floorColor = -1, bbViewProj = -1;
    // Indexed by the numeric value of MeshKind. The size must match the loop in Init that fills
    // it.
    std::array<GpuMesh, 7> meshes;
    GpuMesh link;
    GLuint emptyVao = 0;
    // The floor disc from BuildFloor: a unit disc on y = 0 that DrawFloor scales and lifts to fit
    // the environment.
    GLuint floorVao = 0, floorVbo = 0, floorIbo = 0;
    GLsizei floorIndexCount = 0;
    GLuint instanceVbo = 0;
    GLuint shadowVao = 0, shadowVbo = 0;
    GLuint billboardVao = 0, billboardVbo = 0;
    // The pointer serves only as an identity key here and is not dereferenced through the map, so
    // an entry may outlive its renderer until the next BuildRopes releases it.
    std::unordered_map<const RopeRenderer*, RopeGpu> ropes;
    // Counts calls to BuildRopes, which runs once per camera drawn, not screen refreshes.
    uint64_t frame = 0;
    bool warnedNoCamera = false;

    // Scratch reused every frame.
    std::vector<glm::vec3> particles, centre;
    std::vector<MeshVertex> tube;
    std::vector<glm::vec3> tubeCoords;
    SkinProgram skin;
    std::vector<uint32_t> tubeIndices;
    // World matrices of the links of all visible chains, laid end to end; a ChainDraw marks which
    // part belongs to which rope.
    std::vector<glm::mat4> links;
    std::vector<ShadowVertex> shadowVerts;
    std::vector<Billboard> billboards;
    std::vector<BillboardVertex> billboardVerts;
    std::vector<MeshRenderer*> meshList;
    std::vector<RopeRenderer*> ropeList;
    std::vector<ParticleEffect*> effectList;
    // A run inside links, counted in matrices rather than bytes. The rope pointer comes from
    // ropeList and is used only within the same camera's passes.
    struct ChainDraw {
        const RopeRenderer* rope;
        size_t first, count;
    };
    std::vector<ChainDraw> chains;

    // Makes GL calls even if Init never ran or stopped halfway, so the context must still be
    // current when the renderer is destroyed. Handles that were never created are 0, which
    // glDeleteBuffers and glDeleteVertexArrays ignore.
    ~Impl() {
        for (GpuMesh& m : meshes) Release(m);
        Release(link);
        for (auto& [k, r] : ropes) {
            Release(r.mesh);
            if (r.coordVbo) glDeleteBuffers(1, &r.coordVbo);
        }
        GLuint bufs[] = {floorVbo, floorIbo, instanceVbo, shadowVbo, billboardVbo};
        glDeleteBuffers(5, bufs);
        GLuint vaos[] = {emptyVao, floorVao, shadowVao, billboardVao};
        glDeleteVertexArrays(4, vaos);
        for (GLuint p : {lit, shadow, shadowResolve, background, floor, billboard})
            if (p) glDeleteProgram(p);
    }

    bool Init();
    void BuildFloor();
    void DrawCamera(const Scene& scene, const Camera& cam, glm::ivec2 viewport, float alpha, bool first,
                    SceneStats& stats);
    void DrawMesh(const GpuMesh& m, const glm::mat4& model, const Material& mat, glm::ivec2 viewport,
                  SceneStats& stats);
    void AddBlob(glm::vec3 centre, float radiusX, float radiusZ, float strength);
    // The passes of one camera, in drawing order.
    const EnvironmentLook& LookFor(const Scene& scene, const Camera& cam, EnvironmentLook& fallback) const;
    void DrawBackground(const EnvironmentLook& look, SceneStats& stats);
    void DrawFloor(const glm::mat4& viewProj, const EnvironmentLook& look, SceneStats& stats);
    void Gather(const Scene& scene, const Camera& cam);
    glm::vec3 SetUpLighting(const Camera& cam, const glm::mat4& viewProj, glm::ivec2 viewport,
                            const EnvironmentLook& look);
    void DrawFlatProps(glm::ivec2 viewport, SceneStats& stats);
    void AddMeshShadows(const EnvironmentLook& look, float floorY);
    void BuildRopes(const EnvironmentLook& look, float floorY, float alpha, SceneStats& stats);
    void DrawShadows(const glm::mat4& viewProj, const EnvironmentLook& look, SceneStats& stats);
    void DrawOpaque(glm::ivec2 viewport, SceneStats& stats);
    void DrawChains(SceneStats& stats);
    // The material's dark outline: the mesh again, front faces culled, pushed out along its normals by
    // the lit shader (whose model matrices must be set).
    void DrawOutlineHull(const GpuMesh& m, const Material& mat, glm::ivec2 viewport, SceneStats& stats);
    void DrawSkinned(const GpuMesh& m, const glm::mat4& model, const Material& mat,
                     SkinProgram::Coords coords, glm::ivec2 viewport, SceneStats& stats);
    void DrawEffects(const Camera& cam, const glm::mat4& viewProj, SceneStats& stats);
    void AddRibbon(const std::vector<glm::vec3>& pts, float floorY, float radius, float strength);

    // Where a point's shadow falls on the floor: along the light, p − L (p.y − floor) / L.y, so
    // shadows slide away from the light the higher their caster is.
    glm::vec3 shadowLight{0, 1, 0};
    glm::vec3 OnFloor(glm::vec3 p, float floorY) const {
        // A point below the floor counts as height 0, so its shadow stays at its own x and z.
        float h = std::max(0.0f, p.y - floorY);
        // With p.y 0.4 above the floor, L.y = 0.8 and L.x = -0.3, the shadow moves by 0.3 * 0.5 =
        // 0.15 along +x. The lower bound of 0.2 on L.y keeps a light near the horizon from
        // throwing shadows arbitrarily far or dividing by zero.
        glm::vec3 q = p - shadowLight * (h / std::max(0.2f, shadowLight.y));
        return {q.x, floorY, q.z};
    }
};

// Compiles the programs, looks up their uniforms, then builds the static geometry and empty
// streaming buffers. An early false leaves whatever was already created in the members, where the
// destructor finds it.
bool SceneRenderer::Impl::Init() {
    lit = BuildProgram(kLitVertex, Join(kLitFragmentHead, kSrgbGlsl, kLitFragmentBody).c_str(), "lit");
    shadow = BuildProgram(kShadowVertex, kShadowFragment, "shadow");
    shadowResolve = BuildProgram(kBackgroundVertex, kShadowResolveFragment, "shadow resolve");
    background =
        BuildProgram(kBackgroundVertex,
                     Join(kBackgroundFragmentHead, kSrgbGlsl, kBackgroundFragmentBody).c_str(), "background");
    floor =
        BuildProgram(kFloorVertex, Join(kFloorFragmentHead, kSrgbGlsl, kFloorFragmentBody).c_str(), "floor");
    billboard =
        BuildProgram(kBillboardVertex,
                     Join(kBillboardFragmentHead, kSrgbGlsl, kBillboardFragmentBody).c_str(), "billboard");
    if (!lit || !shadow || !shadowResolve || !background || !floor || !billboard) return false;
    if (!skin.Init()) return false;
#define TU_U(name) u.name = glGetUniformLocation(lit, "u" #name)
    u.model = glGetUniformLocation(lit, "uModel");
    u.normalMat = glGetUniformLocation(lit, "uNormalMat");
    u.viewProj = glGetUniformLocation(lit, "uViewProj");
    u.outlinePx = glGetUniformLocation(lit, "uOutlinePx");
    u.viewportPx = glGetUniformLocation(lit, "uViewportPx");
    u.projScale = glGetUniformLocation(lit, "uProjScale");
    u.color = glGetUniformLocation(lit, "uColor");
    u.emission = glGetUniformLocation(lit, "uEmission");
    u.lightDir = glGetUniformLocation(lit, "uLightDir");
    u.lightColor = glGetUniformLocation(lit, "uLightColor");
    u.skyAmbient = glGetUniformLocation(lit, "uSkyAmbient");
    u.groundAmbient = glGetUniformLocation(lit, "uGroundAmbient");
    u.cameraPos = glGetUniformLocation(lit, "uCameraPos");
    u.specular = glGetUniformLocation(lit, "uSpecular");
    u.mode = glGetUniformLocation(lit, "uMode");
#undef TU_U
    shadowViewProj = glGetUniformLocation(shadow, "uViewProj");
    shadowResolveColor = glGetUniformLocation(shadowResolve, "uShadowColor");
    bgTop = glGetUniformLocation(background, "uTop");
    bgBottom = glGetUniformLocation(background, "uBottom");
    floorViewProj = glGetUniformLocation(floor, "uViewProj");
    floorColor = glGetUniformLocation(floor, "uColor");
    bbViewProj = glGetUniformLocation(billboard, "uViewProj");

    // Relies on the MeshKind values being 0 to 6 without gaps, because drawing later uses
    // size_t(r->mesh) as the index. A further kind needs both this bound and the array size
    // raised.
    for (int k = 0; k < 7; ++k) meshes[size_t(k)] = Upload(BuildMesh(MeshKind(k)));
    // One link serves all chains; the instance matrices made in BuildRopes give it its size and
    // place.
    link = Upload(BuildChainLink(1.0f));
    glGenBuffers(1, &instanceVbo);
    // For the full-screen triangles of the background and shadow resolve, which read no vertex
    // arrays. A core profile context still refuses to draw without a bound vertex array.
    glGenVertexArrays(1, &emptyVao);
    BuildFloor();

    glGenVertexArrays(1, &shadowVao);
    glBindVertexArray(shadowVao);
    glGenBuffers(1, &shadowVbo);
    // Only the layout is recorded now. The buffer gets its data in DrawShadows, and the recorded
    // pointers stay valid because glBufferData replaces the storage but keeps the buffer's name.
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShadowVertex),
                          reinterpret_cast<void*>(sizeof(glm::vec3)));

    glGenVertexArrays(1, &billboardVao);
    glBindVertexArray(billboardVao);
    glGenBuffers(1, &billboardVbo);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardVertex), reinterpret_cast<void*>(24));
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::Impl::BuildFloor() {
    // A unit disc in rings: opaque inside 55% of the radius, fading to nothing at the rim.
    struct V {
        glm::vec3 p;
        float a;
    };
    std::vector<V> v;
    std::vector<uint32_t> idx;
    const int seg = 64;
    // radii and alphas are read in step, one entry per ring, and rings must equal their length.
    const float radii[] = {0.0f, 0.3f, 0.55f, 0.75f, 0.9f, 1.0f};
    const float alphas[] = {1.0f, 1.0f, 1.0f, 0.65f, 0.25f, 0.0f};
    const int rings = 6;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            // Ring 0 has radius 0, so its 64 vertices all sit at the centre. That keeps the
            // indexing uniform at the cost of one zero-area triangle per segment in the innermost
            // band.
            float a = 6.2831853f * float(s) / float(seg);
            v.push_back({{radii[r] * std::cos(a), 0.0f, radii[r] * std::sin(a)}, alphas[r]});
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            // The modulo closes the ring. For r = 1, s = 63, a is 127 and b wraps to 64, giving
            // the triangles (127, 64, 128) and (127, 128, 191).
            uint32_t a = uint32_t(r * seg + s), b = uint32_t(r * seg + (s + 1) % seg);
            idx.insert(idx.end(), {a, b, b + seg, a, b + seg, a + seg});
        }
    glGenVertexArrays(1, &floorVao);
    glBindVertexArray(floorVao);
    glGenBuffers(1, &floorVbo);
    glBindBuffer(GL_ARRAY_BUFFER, floorVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(V)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &floorIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, floorIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(12));
    glBindVertexArray(0);
    // Five bands of 64 quads with 6 indices each: 1920.
    floorIndexCount = GLsizei(idx.size());
}

// Appends a flat quad as two triangles to shadowVerts. The centre must already lie at the shadow
// height; nothing here projects it. The rounding and fading of the blob come from the shape
// coordinates, not from the geometry.
void SceneRenderer::Impl::AddBlob(glm::vec3 c, float rx, float rz, float strength) {
    const ShadowVertex q[4] = {
        {c + glm::vec3(-rx, 0, -rz), {-1, -1, strength}},
        {c + glm::vec3(rx, 0, -rz), {1, -1, strength}},
        {c + glm::vec3(rx, 0, rz), {1, 1, strength}},
        {c + glm::vec3(-rx, 0, rz), {-1, 1, strength}},
    };
    for (int i : {0, 1, 2, 0, 2, 3}) shadowVerts.push_back(q[i]);
}

void SceneRenderer::Impl::AddRibbon(const std::vector<glm::vec3>& pts, float floorY, float radius,
                                    float strength) {
    // One soft disc per particle, wider and fainter the higher the rope is; the discs overlap into a
    // strip, and since coverage is kept by maximum, not summed, the overlaps do not darken.
    for (const glm::vec3& p : pts) {
        float h = std::max(0.0f, p.y - floorY);
        // For radius 0.05 and h = 0.11 the disc has half-width 0.11 + 0.055 = 0.165 and factor k =
        // 1 - 0.11 / 0.55 = 0.8. From 0.55 above the floor upwards k is 0 and no quad is added.
        float w = radius * 2.2f + h * 0.5f;
        float k = std::clamp(1.0f - h / 0.55f, 0.0f, 1.0f);
        if (k > 0.0f) AddBlob(OnFloor(p, floorY), w, w, strength * k);
    }
}

// Draws one non-instanced mesh with the lit program, which the caller must have made current. It
// sets all the per-object uniforms itself, so nothing left over from the previous object shows
// through.
void SceneRenderer::Impl::DrawMesh(const GpuMesh& m, const glm::mat4& model, const Material& mat,
                                   glm::ivec2 viewport, SceneStats& stats) {
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a scale
    // of (2, 1, 1) must shrink a normal's x by half, not double it. The matrix has to be
    // invertible, so a scale of 0 on any axis has no valid result.
    glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4fv(u.color, 1, glm::value_ptr(mat.color));
    glm::vec4 e = mat.GetColor("_EmissionColor");
    glUniform3f(u.emission, e.r, e.g, e.b);
    Specular sp = SpecularFor(mat.shading);
    glUniform2f(u.specular, sp.strength, sp.power);
    glUniform1i(u.mode, mat.shading == Material::Shading::Unlit ? 1 : 0);
    // A preceding outline hull leaves its width in this uniform; without the reset the surface
    // itself would be pushed outwards.
    glUniform1f(u.outlinePx, 0.0f);
    glBindVertexArray(m.vao);
    IdentityInstance();
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    DrawOutlineHull(m, mat, viewport, stats);
}

// Relies on the caller for more than the matrices: m's vertex array must still be bound, the
// instance columns set to identity and the lit program current. It leaves outlinePx, color and
// mode changed, so a later surface draw must set them again, as DrawMesh does.
void SceneRenderer::Impl::DrawOutlineHull(const GpuMesh& m, const Material& mat, glm::ivec2 viewport,
                                          SceneStats& stats) {
    const float outline = mat.GetFloat("_Outline");
    if (outline <= 0.0f) return;
    // "_Outline" is in pixels of the 1920-tall reference screen, so it keeps its weight at any size.
    glUniform1f(u.outlinePx, outline * float(viewport.y) / 1920.0f);
    glm::vec4 oc = mat.GetColor("_OutlineColor", glm::vec4(0.02f, 0.02f, 0.03f, 1.0f));
    glUniform4fv(u.color, 1, glm::value_ptr(oc));
    glUniform1i(u.mode, 2);
    // What counts as front was chosen by glFrontFace in SetUpLighting. Culling is on only for this
    // draw; the surfaces are drawn with it off, as Draw set it.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_CULL_FACE);
    ++stats.drawCalls;
}

// ---------------------------------------------------------------------------------------------
// One camera's frame, pass by pass, in the order DrawCamera runs them.

const EnvironmentLook& SceneRenderer::Impl::LookFor(const Scene& scene, const Camera& cam,
                                                    EnvironmentLook& fallback) const {
    if (const EnvironmentLook* look = scene.FindComponent<EnvironmentLook>()) return *look;
    glm::vec4 b = cam.backgroundColor;
    fallback.skyTop = b;
    // The horizon is the background colour moved 35% towards white: a channel of 0.2 becomes 0.2 *
    // 0.65 + 0.35 = 0.48.
    fallback.skyHorizon = glm::mix(b, glm::vec4(1.0f), 0.35f);
    fallback.drawFloor = false;
    return fallback;
}

// Paints one full-screen triangle with depth testing and writing off, so it can neither be hidden
// nor hide what follows. Both stay off until DrawFloor or DrawFlatProps turns them on again.
void SceneRenderer::Impl::DrawBackground(const EnvironmentLook& look, SceneStats& stats) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(background);
    glUniform3f(bgTop, look.skyTop.r, look.skyTop.g, look.skyTop.b);
    glUniform3f(bgBottom, look.skyHorizon.r, look.skyHorizon.g, look.skyHorizon.b);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

void SceneRenderer::Impl::DrawFloor(const glm::mat4& viewProj, const EnvironmentLook& look,
                                    SceneStats& stats) {
    // Drops the depth left by a preceding camera, so this one draws over its picture instead of
    // being hidden by it. glClear obeys the depth mask, which is one reason the last pass of a
    // camera must hand depth writes back enabled.
    glClear(GL_DEPTH_BUFFER_BIT);
    // Blending lets the fading rim of the disc merge into the sky behind it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (look.drawFloor) {
        // The floor writes depth, so nothing below the ground (outline hulls of rod feet, a rope
        // pushed under) shows through it.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glUseProgram(floor);
        // Read right to left: the unit disc is widened to floorRadius, lifted to floorHeight, then
        // projected. The y scale of 1 has no effect on a disc at y = 0.
        glm::mat4 m = viewProj * glm::translate(glm::mat4(1.0f), {0, look.floorHeight, 0}) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(look.floorRadius, 1, look.floorRadius));
        glUniformMatrix4fv(floorViewProj, 1, GL_FALSE, glm::value_ptr(m));
        glUniform3f(floorColor, look.floor.r, look.floor.g, look.floor.b);
        glBindVertexArray(floorVao);
        glDrawElements(GL_TRIANGLES, floorIndexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    glDisable(GL_BLEND);
}

// Refills the three lists for this camera, since its culling mask decides what it sees. The raw
// pointers are used only until this camera is finished.
void SceneRenderer::Impl::Gather(const Scene& scene, const Camera& cam) {
    meshList.clear();
    ropeList.clear();
    effectList.clear();
    for (MeshRenderer* r : scene.FindComponents<MeshRenderer>())
        if (r->isActiveAndEnabled() && InMask(cam, r->gameObject())) meshList.push_back(r);
    // The solver check is a precondition of BuildRopes, which dereferences it without asking
    // again.
    for (RopeRenderer* r : scene.FindComponents<RopeRenderer>())
        if (r->isActiveAndEnabled() && r->solver && InMask(cam, r->gameObject())) ropeList.push_back(r);
    for (ParticleEffect* e : scene.FindComponents<ParticleEffect>())
        if (e->isActiveAndEnabled() && e->isPlaying() && InMask(cam, e->gameObject()))
            effectList.push_back(e);
}

// Loads the values shared by all lit draws of this camera into both the lit and the skin program,
// and returns the unit vector towards the light for the shadows. It also sets the winding on which
// the outline hulls depend.
glm::vec3 SceneRenderer::Impl::SetUpLighting(const Camera& cam, const glm::mat4& viewProj,
                                             glm::ivec2 viewport, const EnvironmentLook& look) {
    const Transform& ct = cam.transform();
    glUseProgram(lit);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform2f(u.viewportPx, float(viewport.x), float(viewport.y));
    // The vertical scale of the projection; a perspective camera with a 90 degree vertical field
    // of view gives 1.
    glUniform1f(u.projScale, cam.projectionMatrix()[1][1]);
    // Meshes wind counter-clockwise seen from outside; a view that mirrors the world (the camera
    // turns its +Z forward into GL's -Z) turns that into clockwise on screen.
    glFrontFace(glm::determinant(glm::mat3(cam.viewMatrix())) > 0.0f ? GL_CCW : GL_CW);
    // The key light comes from above, a little from the viewer's left and in front, so rods show a lit
    // face and a shaded side at every camera yaw.
    glm::vec3 lightDir =
        glm::normalize(glm::vec3(0, 1, 0) * 1.0f - ct.right() * 0.45f - ct.forward() * 0.55f);
    glUniform3fv(u.lightDir, 1, glm::value_ptr(lightDir));
    // The environment tints the key light; its strength stays that of the neutral light.
    float brightest = std::max({look.light.r, look.light.g, look.light.b, 0.05f});
    // Scales the colour so its strongest channel becomes 0.72: both (1, 0.5, 0.25) and (2, 1, 0.5)
    // end as (0.72, 0.36, 0.18).
    glm::vec3 light = glm::vec3(look.light) * (0.72f / brightest);
    glUniform3fv(u.lightColor, 1, glm::value_ptr(light));
    // Ambient light is a softened form of the scene's own colours. A sky channel of 0.2 goes
    // halfway to white, 0.6, and is scaled to 0.33; a floor channel of 0.2 becomes 0.29 and then
    // about 0.11.
    glm::vec3 sky = glm::mix(glm::vec3(look.skyTop), glm::vec3(1.0f), 0.5f) * 0.55f;
    glm::vec3 ground = glm::mix(glm::vec3(look.floor), glm::vec3(0.5f), 0.3f) * 0.38f;
    glUniform3fv(u.skyAmbient, 1, glm::value_ptr(sky));
    glUniform3fv(u.groundAmbient, 1, glm::value_ptr(ground));
    glm::vec3 camPos = ct.position();
    glUniform3fv(u.cameraPos, 1, glm::value_ptr(camPos));
    // Skinned and plain surfaces get the same light, so they match side by side.
    skin.SetFrame(viewProj, lightDir, light, sky, ground, camPos);
    // DrawFlatProps goes straight to DrawMesh without choosing a program, and glUniform writes to
    // whichever one is current, so lit has to be current on return.
    glUseProgram(lit);
    return lightDir;
}

// Draws the planes ahead of the other meshes; DrawOpaque skips them so they are not drawn twice.
// The depth state set here, testing with GL_LEQUAL and writing on, is what the later passes of
// this camera build on.
void SceneRenderer::Impl::DrawFlatProps(glm::ivec2 viewport, SceneStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    for (MeshRenderer* r : meshList)
        if (r->mesh == MeshKind::Plane) {
            DrawMesh(meshes[size_t(MeshKind::Plane)], r->transform().localToWorldMatrix(), r->material,
                     viewport, stats);
            ++stats.meshes;
        }
}

// Queues shadow blobs for the meshes that cast them. Planes are left out because they are surfaces
// that receive shadows. Heights are measured from the true floor, while blobs are placed at the
// slightly raised floorY.
void SceneRenderer::Impl::AddMeshShadows(const EnvironmentLook& look, float floorY) {
    for (MeshRenderer* r : meshList) {
        if (!r->castShadow || r->mesh == MeshKind::Plane) continue;
        glm::vec3 p = r->transform().position();
        glm::vec3 s = r->transform().lossyScale();
        float h = std::max(0.0f, p.y - look.floorHeight);
        float k = std::clamp(1.0f - h / 0.8f, 0.0f, 1.0f);
        // Half the larger horizontal scale; the absolute values keep a mirrored object from
        // getting a negative radius.
        float rad = 0.5f * std::max(std::abs(s.x), std::abs(s.z));
        // Rods stand on the floor: a tight dark contact blob. Floating things: wider and fainter.
        if (r->mesh == MeshKind::Rod) {
            // A contact blob at the foot, and a fainter one where the upper half's shadow falls.
            AddBlob({p.x, floorY, p.z}, rad * 1.9f, rad * 1.9f, look.shadowStrength);
            // The centre plus half the height is the rod's top. Its shadow point and the foot are
            // averaged, which places the second blob halfway along the shadow.
            glm::vec3 top = OnFloor(p + glm::vec3(0, 0.5f * std::abs(s.y), 0), floorY);
            AddBlob(0.5f * (top + glm::vec3(p.x, floorY, p.z)), rad * 2.4f, rad * 2.4f,
                    look.shadowStrength * 0.5f);
            continue;
        }
        // With rad 0.1 and h = 0.4 the blob gets radius 0.1 * 1.7 = 0.17 and half strength, since
        // k = 1 - 0.4 / 0.8. At 0.8 and above the strength is 0.
        AddBlob(OnFloor(p, floorY), rad * (1.3f + h), rad * (1.3f + h), look.shadowStrength * k);
    }
}

// Turns simulated particles into a smooth curve per rope, queues its shadow, and then either fills
// link matrices for a chain or refreshes the tube buffers. It must run before DrawShadows,
// DrawOpaque and DrawChains, which use the results.
void SceneRenderer::Impl::BuildRopes(const EnvironmentLook& look, float floorY, float alpha,
                                     SceneStats& stats) {
    ++frame;
    links.clear();
    chains.clear();
    TubeSettings tubeSettings;
    for (RopeRenderer* r : ropeList) {
        InterpolatedParticles(*r->solver, r->actor, alpha, particles);
        // A curve needs two points. A rope skipped here also misses its seenFrame update, so older
        // buffers are released below and DrawOpaque finds no entry for it.
        if (particles.size() < 2) continue;
        // Keeps a rope with zero or negative thickness from collapsing to no width.
        float radius = std::max(0.001f, r->thickness * 0.5f);
        // Two smoothing passes take out the small zigzags contacts leave between neighbouring particles,
        // which one pass still showed as a kink across the tube. The shadow follows the sampled curve,
        // not the particles, so its edge is as smooth as the tube instead of a string of beads.
        SmoothCentreLine(particles);
        SmoothCentreLine(particles);
        SampleSpline(particles, tubeSettings.subdivisions, centre);
        AddRibbon(centre, floorY, radius, look.shadowStrength);
        ++stats.ropes;
        if (r->style == RopeRenderer::Style::Chain) {
            size_t start = links.size();
            std::vector<glm::mat4> mine;
            // A chain skin's links: x width, y wire thickness, z length along the chain.
            glm::vec3 ls = glm::vec3(r->material.GetColor(skin::kLinkScale, glm::vec4(1.0f)));
            // The lower bound also keeps the link pitch from shrinking to zero when a material
            // gives a scale of 0.
            ls = glm::clamp(ls, glm::vec3(0.2f), glm::vec3(4.0f));
            // The pitch grows with the length scale, so links stretched to twice the length are
            // also spaced twice as far apart and the chain stays joined.
            BuildChainLinks(centre, ChainLinkPitch(r->thickness) * ls.z, mine);
            for (glm::mat4& m : mine) {
                // Scaling the first three columns resizes the link along its own axes and leaves
                // the position in m[3] alone. Column 0 is the length, hence ls.z, column 1 the
                // width and column 2 the wire thickness.
                m[0] *= r->thickness * ls.z, m[1] *= r->thickness * ls.x, m[2] *= r->thickness * ls.y;
                links.push_back(m);
            }
            chains.push_back({r, start, links.size() - start});
            stats.chainLinks += int(mine.size());
            continue;
        }
        // Only tubes reach this point. A rope switched to the chain style stops updating its
        // entry, and the sweep at the end frees it.
        RopeGpu& g = ropes[r];
        g.seenFrame = frame;
        BuildTubeVertices(centre, radius, tubeSettings, tube);
        BuildTubeSurfaceCoords(centre, radius, tubeSettings, tubeCoords);
        int rings = TubeRingCount(int(centre.size()), tubeSettings);
        // First sight of this rope: create its vertex array and buffers once; later calls only
        // refill them.
        if (!g.mesh.vao) {
            glGenVertexArrays(1, &g.mesh.vao);
            glBindVertexArray(g.mesh.vao);
            glGenBuffers(1, &g.mesh.vbo);
            glGenBuffers(1, &g.mesh.ibo);
            glGenBuffers(1, &g.coordVbo);
            // The order of binds matters, as each attribute pointer remembers the array buffer
            // bound when it is set: coordVbo for the surface coordinates, then the vertex buffer
            // for SetupMeshAttributes.
            glBindBuffer(GL_ARRAY_BUFFER, g.coordVbo);
            glEnableVertexAttribArray(kSurfaceCoordAttribute);
            glVertexAttribPointer(kSurfaceCoordAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
            glBindBuffer(GL_ARRAY_BUFFER, g.mesh.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.mesh.ibo);
            SetupMeshAttributes();
        }
        glBindVertexArray(g.mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.coordVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(tubeCoords.size() * sizeof(glm::vec3)), tubeCoords.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(g.mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.mesh.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(tube.size() * sizeof(MeshVertex)), tube.data(),
                     GL_STREAM_DRAW);
        // The triangles depend only on how many rings and sides there are, not on where the rope
        // is, so a moving rope with a steady ring count keeps its indices.
        if (rings != g.rings || tubeSettings.sides != g.sides) {
            BuildTubeIndices(rings, tubeSettings.sides, tubeIndices);
            // Goes to this rope's index buffer because the vertex array bound above carries that
            // binding. Uploading with another vertex array bound would overwrite a different
            // mesh's indices.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(tubeIndices.size() * 4), tubeIndices.data(),
                         GL_STATIC_DRAW);
            g.mesh.indexCount = GLsizei(tubeIndices.size());
            g.rings = rings;
            g.sides = tubeSettings.sides;
        }
        stats.ropeVertices += int(tube.size());
    }
    // Ropes that went away give their buffers back.
    for (auto it = ropes.begin(); it != ropes.end();)
        if (it->second.seenFrame != frame) {
            Release(it->second.mesh);
            if (it->second.coordVbo) glDeleteBuffers(1, &it->second.coordVbo);
            // erase returns the next valid iterator; advancing the erased one would be undefined.
            it = ropes.erase(it);
        } else {
            ++it;
        }
}

// Uses the frame's alpha channel as a temporary coverage map, so the render target must have one:
// without alpha bits GL reads destination alpha as 1 and the shadow colour would cover everything.
// Depth testing is still on from DrawFlatProps while the blobs are drawn.
void SceneRenderer::Impl::DrawShadows(const glm::mat4& viewProj, const EnvironmentLook& look,
                                      SceneStats& stats) {
    // Blob shadows in two steps: coverage into destination alpha, kept by maximum, then the shadow
    // colour laid over the frame by it: dst = shadow · a + dst · (1 − a).
    if (shadowVerts.empty()) return;
    glDepthMask(GL_FALSE);
    // Restricts both the clear and the blobs to alpha, so the colours already drawn survive.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(shadow);
    glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_BLEND);
    // Where coverages of 0.3 and 0.5 overlap, the pixel keeps 0.5 rather than a sum of 0.8. GL_MAX
    // ignores the blend factors.
    glBlendEquation(GL_MAX);
    glBindVertexArray(shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shadowVerts.size() * sizeof(ShadowVertex)), shadowVerts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(shadowVerts.size()));
    // The other blended passes set only their blend function and count on the additive equation
    // being back.
    glBlendEquation(GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // The full-screen triangle must reach every pixel regardless of depth; where coverage is 0 it
    // changes nothing.
    glDisable(GL_DEPTH_TEST);
    glUseProgram(shadowResolve);
    // The shadow is a darkened floor colour with a cool tint, as blue keeps the largest share: a
    // grey floor of 0.5 gives (0.11, 0.12, 0.17). The next line gamma-encodes that, taking 0.11 to
    // about 0.37.
    glm::vec3 sc = glm::vec3(look.floor) * glm::vec3(0.22f, 0.24f, 0.34f);
    glm::vec3 enc = glm::pow(sc, glm::vec3(1.0f / 2.2f));
    glUniform3fv(shadowResolveColor, 1, glm::value_ptr(enc));
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls += 2;
    // All channels must be writable again, or the clear at the start of the next frame would leave
    // old alpha behind.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the remaining meshes and the rope tubes, choosing the skin program or the lit one by
// material. Both routes leave lit current, so the kinds can be mixed freely, and DrawChains can
// rely on it afterwards.
void SceneRenderer::Impl::DrawOpaque(glm::ivec2 viewport, SceneStats& stats) {
    glUseProgram(lit);
    for (MeshRenderer* r : meshList) {
        if (r->mesh == MeshKind::Plane) continue;
        if (NeedsSkinShader(r->material))
            DrawSkinned(
                meshes[size_t(r->mesh)], r->transform().localToWorldMatrix(), r->material,
                r->mesh == MeshKind::Collar ? SkinProgram::Coords::Ring : SkinProgram::Coords::MeshAxis,
                viewport, stats);
        else
            DrawMesh(meshes[size_t(r->mesh)], r->transform().localToWorldMatrix(), r->material, viewport,
                     stats);
        ++stats.meshes;
    }
    for (RopeRenderer* r : ropeList) {
        auto it = ropes.find(r);
        // No entry means BuildRopes skipped the rope, for instance because it had fewer than two
        // particles; chains are left to DrawChains.
        if (it == ropes.end() || r->style == RopeRenderer::Style::Chain) continue;
        if (NeedsSkinShader(r->material))
            DrawSkinned(it->second.mesh, glm::mat4(1.0f), r->material, SkinProgram::Coords::Attribute,
                        viewport, stats);
        else
            DrawMesh(it->second.mesh, glm::mat4(1.0f), r->material, viewport, stats);
    }
}

// The counterpart of DrawMesh for materials that need the skin program. It makes lit current again
// before returning, because its callers and the outline hull write lit's uniforms.
void SceneRenderer::Impl::DrawSkinned(const GpuMesh& m, const glm::mat4& model, const Material& mat,
                                      SkinProgram::Coords coords, glm::ivec2 viewport, SceneStats& stats) {
    Specular sp = SpecularFor(mat.shading);
    skin.SetDraw(model, mat, coords, {sp.strength, sp.power}, kCollarRingRadius);
    glBindVertexArray(m.vao);
    IdentityInstance();
    // Only rope tubes have a buffer of surface coordinates. Other meshes get a fixed value
    // instead, so the shader does not read whatever constant was set last.
    if (coords != SkinProgram::Coords::Attribute) {
        glDisableVertexAttribArray(kSurfaceCoordAttribute);
        glVertexAttrib3f(kSurfaceCoordAttribute, 0.0f, 1.0f, 0.0f);
    }
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    glUseProgram(lit);
    if (mat.GetFloat("_Outline") > 0.0f) {
        // The outline hull is the lit shader's; only the surface above it is the skin's.
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
        glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
        glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
        DrawOutlineHull(m, mat, viewport, stats);
    }
}

// Draws each chain with one instanced call over its part of the shared matrix buffer. Expects lit
// to be current, as DrawOpaque leaves it.
void SceneRenderer::Impl::DrawChains(SceneStats& stats) {
    if (links.empty()) return;
    glBindVertexArray(link.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(links.size() * sizeof(glm::mat4)), links.data(), GL_STREAM_DRAW);
    glm::mat4 id(1.0f);
    // The link matrices already place the links in the world, so the model matrix must not move
    // them again.
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(id));
    glm::mat3 nm(1.0f);
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform1f(u.outlinePx, 0.0f);
    glUniform1i(u.mode, 0);
    for (const ChainDraw& c : chains) {
        for (int i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(GLuint(2 + i));
            // A matrix takes four vec4 attributes of 16 bytes each. For a chain starting at link
            // 10, column 2 begins at 10 * 64 + 32 = 672 bytes. Moving the pointers per chain is
            // how one buffer serves them all.
            glVertexAttribPointer(GLuint(2 + i), 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<void*>(c.first * sizeof(glm::mat4) + size_t(i) * 16));
            // Advance once per link instead of once per vertex.
            glVertexAttribDivisor(GLuint(2 + i), 1);
        }
        const Material& mat = c.rope->material;
        if (NeedsSkinShader(mat)) {
            Specular chainSpec = SpecularFor(Material::Shading::Chain);
            skin.SetDraw(glm::mat4(1.0f), mat, SkinProgram::Coords::MeshAxis,
                         {chainSpec.strength, chainSpec.power});
            glDrawElementsInstanced(GL_TRIANGLES, link.indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(c.count));
            ++stats.drawCalls;
            // The next chain may be a plain one, whose colour and specular uniforms belong to lit.
            glUseProgram(lit);
            continue;
        }
        glUniform4fv(u.color, 1, glm::value_ptr(mat.color));
        glm::vec4 e = mat.GetColor("_EmissionColor");
        glUniform3f(u.emission, e.r, e.g, e.b);
        // Chains use the chain highlight whatever shading their material names.
        Specular sp = SpecularFor(Material::Shading::Chain);
        glUniform2f(u.specular, sp.strength, sp.power);
        glDrawElementsInstanced(GL_TRIANGLES, link.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(c.count));
        ++stats.drawCalls;
    }
    // Divisors and enabled arrays are stored in the link's vertex array, so they are put back to
    // the non-instanced state before leaving.
    for (int i = 0; i < 4; ++i) glVertexAttribDivisor(GLuint(2 + i), 0);
    IdentityInstance();
}

// Expands the playing effects into quads on the CPU and draws them in a single call, in the order
// they were emitted and without depth sorting.
void SceneRenderer::Impl::DrawEffects(const Camera& cam, const glm::mat4& viewProj, SceneStats& stats) {
    // Blended over the opaque scene; they test depth but do not write it.
    billboards.clear();
    for (ParticleEffect* e : effectList) {
        EffectState s;
        s.kind = e->kind;
        s.startColor = e->startColor;
        s.seed = e->seed;
        s.elapsed = e->elapsed();
        s.duration = e->duration;
        s.origin = e->transform().position();
        // Only the x scale is used, so an unevenly scaled effect does not stretch.
        s.scale = e->transform().lossyScale().x;
        // Points into the component, which must stay unchanged until EmitBillboards has run.
        s.palette = &e->palette;
        EmitBillboards(s, billboards);
    }
    if (billboards.empty()) return;
    billboardVerts.clear();
    glm::vec3 right = cam.transform().right(), up = cam.transform().up();
    for (const Billboard& b : billboards) {
        float c = std::cos(b.rotation), s = std::sin(b.rotation);
        // ax and ay are the half-extents of the quad in the camera's plane, turned by the
        // rotation. At a quarter turn ax points along up and ay along -right.
        glm::vec3 ax = (right * c + up * s) * (0.5f * b.size.x);
        glm::vec3 ay = (-right * s + up * c) * (0.5f * b.size.y);
        float shape = float(int(b.shape));
        const glm::vec2 k[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        BillboardVertex q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = {b.position + ax * k[i].x + ay * k[i].y, {k[i].x, k[i].y, shape}, b.color};
        for (int i : {0, 1, 2, 0, 2, 3}) billboardVerts.push_back(q[i]);
    }
    glUseProgram(billboard);
    glUniformMatrix4fv(bbViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With depth writes on, a nearer quad drawn first would cut its transparent corners out of the
    // quads behind it.
    glDepthMask(GL_FALSE);
    glBindVertexArray(billboardVao);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(billboardVerts.size() * sizeof(BillboardVertex)),
                 billboardVerts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(billboardVerts.size()));
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    stats.billboards += int(billboards.size());
}

// Runs the passes for one camera. Only the first camera paints the background; later ones keep the
// picture so far and draw on top.
void SceneRenderer::Impl::DrawCamera(const Scene& scene, const Camera& cam, glm::ivec2 viewport, float alpha,
                                     bool first, SceneStats& stats) {
    const glm::mat4 viewProj = cam.viewProjectionMatrix();
    // Declared here because look may refer to it for the rest of the function.
    EnvironmentLook fallback;
    const EnvironmentLook& look = LookFor(scene, cam, fallback);
    if (first) DrawBackground(look, stats);
    DrawFloor(viewProj, look, stats);
    Gather(scene, cam);
    // Must come before the shadow steps, which slide their blobs along this direction, and before
    // DrawFlatProps, which needs the lit program prepared.
    shadowLight = SetUpLighting(cam, viewProj, viewport, look);
    DrawFlatProps(viewport, stats);  // first, so shadows fall on them
    // Shadows are gathered from the meshes and from the rope centre lines, which are built once for
    // both the shadows and the tubes.
    shadowVerts.clear();
    // The small lift lets blobs pass the depth test against the floor, which has already written
    // its depth; at equal height the two would flicker.
    const float floorY = look.floorHeight + 0.002f;
    AddMeshShadows(look, floorY);
    BuildRopes(look, floorY, alpha, stats);
    DrawShadows(viewProj, look, stats);
    DrawOpaque(viewport, stats);
    DrawChains(stats);
    DrawEffects(cam, viewProj, stats);
    glBindVertexArray(0);
}

SceneRenderer::SceneRenderer() : mImpl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because destroying the owning pointer needs the full type.
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init() {
    mImpl->ready = mImpl->Init();
    return mImpl->ready;
}

// Entry point for one frame. The statistics are reset even when nothing is drawn, and the clear
// comes before the ready check so that a failed Init still yields a black frame.
void SceneRenderer::Draw(const Scene& scene, glm::ivec2 viewportPx, float stepAlpha) {
    mStats = {};
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!mImpl->ready) return;
    // Surfaces are drawn from both sides; only the outline hulls cull, and they switch it off
    // again.
    glDisable(GL_CULL_FACE);
    std::vector<Camera*> cams;
    // AllCameras is not limited to one scene, so cameras of other scenes are filtered out. The
    // order it gives is the drawing order, and the first match supplies the background.
    for (Camera* c : Camera::AllCameras())
        if (&c->scene() == &scene && c->isActiveAndEnabled()) cams.push_back(c);
    if (cams.empty()) {
        if (!mImpl->warnedNoCamera)
            Log::Warning("Render: the scene has no enabled camera; drawing only the UI");
        // Keeps the warning to once per renderer instead of once per frame.
        mImpl->warnedNoCamera = true;
        return;
    }
    bool first = true;
    for (Camera* c : cams) {
        mImpl->DrawCamera(scene, *c, viewportPx, stepAlpha, first, mStats);
        first = false;
        ++mStats.cameras;
    }
    // Leaves depth testing off for what is drawn over the scene next, such as the UI.
    glDisable(GL_DEPTH_TEST);
}

}  // namespace tu::render
