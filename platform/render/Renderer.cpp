/*
 * Draws a frame in layers: bars over the whole window, the 3D scene inside the letterbox, then the
 * interface on top. Init() comes first, since it settles the sample count that decides whether
 * EnsureTarget() builds an offscreen target. Render() then follows mFbo: non-zero means draw
 * offscreen and blit twice, zero means draw straight into the window. The GL context must still be
 * current when a renderer holding a target is destroyed.
 */
#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/log/Log.h"

namespace tu::render {

Renderer::Renderer() = default;
Renderer::~Renderer() {
    ReleaseTarget();
}

bool Renderer::Init(const Settings& s) {
    mSettings = s;
    // Both parts are initialised before the results are combined, so a scene failure does not skip
    // the interface.
    bool scene = mScene.Init();
    bool ui = mUi.Init(s.fontDir);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    mSamples = std::clamp(s.msaaSamples, 0, int(maxSamples));
    mReady = scene && ui;
    return mReady;
}

void Renderer::ReleaseTarget() {
    if (mFbo) glDeleteFramebuffers(1, &mFbo);
    if (mColor) glDeleteRenderbuffers(1, &mColor);
    if (mDepth) glDeleteRenderbuffers(1, &mDepth);
    if (mResolveFbo) glDeleteFramebuffers(1, &mResolveFbo);
    if (mResolveColor) glDeleteRenderbuffers(1, &mResolveColor);
    // Zeroed handles let this run again or on a half-built target, and the cleared size makes the
    // next EnsureTarget() rebuild.
    mFbo = mColor = mDepth = mResolveFbo = mResolveColor = 0;
    mTargetSize = {0, 0};
}

void Renderer::EnsureTarget(glm::ivec2 size) {
    // Storage is reallocated only when the box changes size. With one sample or none, mFbo stays 0
    // and Render() takes the direct path.
    if (mSamples <= 1 || size == mTargetSize) return;
    ReleaseTarget();
    glGenFramebuffers(1, &mFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    glGenRenderbuffers(1, &mColor);
    glBindRenderbuffer(GL_RENDERBUFFER, mColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, mSamples, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColor);
    glGenRenderbuffers(1, &mDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, mSamples, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &mResolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mResolveFbo);
    glGenRenderbuffers(1, &mResolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, mResolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mResolveColor);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        Log::Warning("Render: no ", mSamples, "x multisampled target; drawing without anti-aliasing");
        ReleaseTarget();
        // Makes the check at the top return early from now on, so a refused target is not retried
        // and logged every frame.
        mSamples = 0;
    } else {
        mTargetSize = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Render(const Scene& scene, glm::ivec2 drawable, float stepAlpha) {
    const Letterbox box = LetterboxFor(drawable);
    // Bars first: the whole window, then the letterbox is drawn over.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The scissor test also limits glClear, so it has to be off for the bars to cover the whole
    // window.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable.x, drawable.y);
    glClearColor(0.035f, 0.04f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (box.size.x <= 0 || box.size.y <= 0) return;

    EnsureTarget(box.size);
    // The box is measured from the top, GL from the bottom. A box 800 high at y = 100 in a
    // drawable 1001 high starts at GL row 101.
    const int glY = drawable.y - box.origin.y - box.size.y;
    if (mFbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
        glViewport(0, 0, box.size.x, box.size.y);
        mScene.Draw(scene, box.size, stepAlpha);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mResolveFbo);
        glBlitFramebuffer(0, 0, box.size.x, box.size.y, 0, 0, box.size.x, box.size.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mResolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, box.size.x, box.size.y, box.origin.x, glY, box.origin.x + box.size.x,
                          glY + box.size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        glViewport(box.origin.x, glY, box.size.x, box.size.y);
        // A viewport does not confine glClear; the scissor keeps a clear during the scene pass
        // from wiping the bars.
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.origin.x, glY, box.size.x, box.size.y);
        mScene.Draw(scene, box.size, stepAlpha);
        glDisable(GL_SCISSOR_TEST);
    }
    // Has to follow the blit, which would otherwise overwrite the interface.
    mUi.Draw(scene, box, drawable);
    glViewport(0, 0, drawable.x, drawable.y);
}

}  // namespace tu::render
