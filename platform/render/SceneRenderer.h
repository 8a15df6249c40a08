#pragma once
// The 3D pass: everything the scene's cameras see, drawn forward with one key light and soft ambient.
//
//   SceneRenderer scene3d;  scene3d.Init();             // with a current GLES 3.0 context
//   each frame:  scene3d.Draw(scene, viewportSize, clock.fixedStepFraction());
//
// Order within a camera: background gradient, floor, flat props (planes), blob shadows, opaque meshes
// and ropes with their outlines, then effect billboards blended on top. The pass reads the render
// components (MeshRenderer, RopeRenderer, ParticleEffect) and an EnvironmentLook; it never changes
// the scene. Colours are shaded in linear space and encoded to sRGB as they are written.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <vector>

namespace tu {
class Scene;
class Camera;
}  // namespace tu

namespace tu::render {

struct SceneStats {
    int cameras = 0;
    int meshes = 0;
    int ropes = 0;
    int chainLinks = 0;
    int ropeVertices = 0;
    int billboards = 0;
    int drawCalls = 0;
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // False (with a log line) when a shader is refused; Draw then only clears.
    bool Init();
    // Draws into the currently bound framebuffer, whose viewport of `viewportPx` is already set.
    // `stepAlpha` blends the ropes between the last two physics steps (the clock's fixedStepFraction).
    void Draw(const Scene& scene, glm::ivec2 viewportPx, float stepAlpha);

    const SceneStats& stats() const { return mStats; }

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    SceneStats mStats;
};

}  // namespace tu::render
