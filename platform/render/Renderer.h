#pragma once
// The whole picture of a frame: the 3D pass of every camera, then the interface on top, both inside
// the 9:16 letterbox of the window with dark bars round it.
//
//   Renderer renderer;
//   renderer.Init();                                         // once the GL context is current
//   Screen::Set(box.size.x, box.size.y, dpi);                 // layout pixels = the letterbox
//   each frame: renderer.Render(engine.scene(), window.drawableSize(), clock.fixedStepFraction());
//
// The 3D pass draws into a multisampled target and resolves into the window; the UI draws straight
// into the window with its own analytic anti-aliasing.
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/render/Letterbox.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiRenderer.h"

namespace tu {
class Scene;
}

namespace tu::render {

class Renderer {
public:
    struct Settings {
        int msaaSamples = 4;  // 0 or 1: draw the 3D pass straight into the window
        std::string fontDir = "/usr/share/fonts/truetype/noto";
        float tallestAspect = Letterbox::kTallest, widestAspect = Letterbox::kWidest;
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool Init(const Settings& settings);
    bool Init() { return Init(Settings{}); }
    void Render(const Scene& scene, glm::ivec2 drawable, float stepAlpha);

    Letterbox LetterboxFor(glm::ivec2 drawable) const {
        return Letterbox::Fit(drawable, mSettings.tallestAspect, mSettings.widestAspect);
    }
    const SceneStats& sceneStats() const { return mScene.stats(); }
    const UiStats& uiStats() const { return mUi.stats(); }

private:
    void EnsureTarget(glm::ivec2 size);
    void ReleaseTarget();

    Settings mSettings;
    SceneRenderer mScene;
    UiRenderer mUi;
    // The multisampled target, and the plain one it resolves into: GLES 3.0 resolves only between
    // rectangles of the same place and format, so the move into the letterbox is a second blit.
    unsigned mFbo = 0, mColor = 0, mDepth = 0, mResolveFbo = 0, mResolveColor = 0;
    glm::ivec2 mTargetSize{0};
    int mSamples = 0;
    bool mReady = false;
};

}  // namespace tu::render
