#include "app/DesktopFrontEnd.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <ctime>

#include "app/GameApp.h"
#include "platform/camera/Camera.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TestPattern.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"
#include "platform/window/Window.h"

namespace {

std::filesystem::path StampedName(const std::filesystem::path& dir) {
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    return dir / (std::string("twistup-") + stamp + "-" + std::to_string(SDL_GetTicks()) + ".png");
}

// The layout lives in the 9:16 letterbox of the window. Pointer positions arrive in window pixels;
// this filter moves them into letterbox pixels (framebuffer pixels on high-DPI screens) before the
// window queues them, so widgets and camera rays see the same pixels the renderer draws.
struct PointerMapping {
    SDL_Window* window = nullptr;
    tu::render::Letterbox box;
};

int MapPointerEvent(void* data, SDL_Event* e) {
    auto* m = static_cast<PointerMapping*>(data);
    if (!m->window) return 1;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(m->window, &ww, &wh);
    SDL_GL_GetDrawableSize(m->window, &dw, &dh);
    auto map = [&](float x, float y) { return m->box.WindowToLayout({x, y}, {ww, wh}, {dw, dh}); };
    switch (e->type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            glm::vec2 p = map(float(e->button.x), float(e->button.y));
            e->button.x = int(std::lround(p.x)), e->button.y = int(std::lround(p.y));
            break;
        }
        case SDL_MOUSEMOTION: {
            glm::vec2 p = map(float(e->motion.x), float(e->motion.y));
            e->motion.x = int(std::lround(p.x)), e->motion.y = int(std::lround(p.y));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Fingers come normalised to the window; the window scales them back by its size.
            glm::vec2 p = map(e->tfinger.x * float(ww), e->tfinger.y * float(wh));
            e->tfinger.x = ww > 0 ? p.x / float(ww) : 0.0f;
            e->tfinger.y = wh > 0 ? p.y / float(wh) : 0.0f;
            break;
        }
        default:
            break;
    }
    return 1;
}

}  // namespace

struct DesktopFrontEnd::Impl {
    tu::Engine* engine = nullptr;
    tu::Window window;
    tu::render::Renderer renderer;
    tu::TestPattern pattern;
    bool rendering = false, patternReady = false;
    PointerMapping mapping;
    std::filesystem::path screenshotDir;
    std::filesystem::path pendingShot;

    void FitScreen() {
        mapping.box = renderer.LetterboxFor(window.drawableSize());
        tu::Screen::Set(mapping.box.size.x, mapping.box.size.y, window.dpi());
    }

    void Draw() {
        tu::Engine& engine = *this->engine;
        glm::ivec2 size = window.drawableSize();
        // Until the scene holds a camera or a canvas (the loader's first frame), the placeholder shows.
        const bool sceneHasContent = tu::Camera::Main() || !tu::Canvas::RootCanvases(engine.scene()).empty();
        if (rendering && sceneHasContent)
            renderer.Render(engine.scene(), size, float(engine.clock().fixedStepFraction()));
        else if (patternReady)
            pattern.Draw(size.x, size.y, float(engine.clock().time()));
    }

    bool Save(const std::filesystem::path& path) {
        glm::ivec2 size = window.drawableSize();
        tu::Picture img = tu::ReadFramebuffer(size.x, size.y);
        if (!tu::WritePng(path, img)) return false;
        tu::Log::Info("Screenshot saved to ", path.string());
        return true;
    }
};

DesktopFrontEnd::DesktopFrontEnd() : mImpl(std::make_unique<Impl>()) {}

DesktopFrontEnd::~DesktopFrontEnd() {
    SDL_SetEventFilter(nullptr, nullptr);
}

bool DesktopFrontEnd::Open(GameApp& app, const Settings& s) {
    if (!Open(app.engine(), s)) return false;
    mImpl->window.onFocusChanged = [&app](bool focused) { app.SetFocus(focused); };
    return true;
}

bool DesktopFrontEnd::Open(tu::Engine& engine, const Settings& s) {
    Impl& m = *mImpl;
    m.engine = &engine;
    m.screenshotDir = s.screenshotDir;
    m.pendingShot = s.firstFrameShot;
    if (!m.window.Open({s.width, s.height, "TwistUp 3D", s.vsync})) return false;
    m.window.onKeyDown = [&m, save = s.onSaveReplay](int key) {
        if (key == SDLK_F12) m.pendingShot = StampedName(m.screenshotDir);
        if (key == SDLK_F11 && save) save();
    };
    // A renderer that cannot start (a driver refusing a shader) still leaves a window that answers.
    m.rendering = m.renderer.Init();
    m.patternReady = m.pattern.Init();
    if (!m.rendering && !m.patternReady) return false;
    m.mapping.window = SDL_GL_GetCurrentWindow();
    m.FitScreen();
    SDL_SetEventFilter(MapPointerEvent, &m.mapping);

    // Before input and update each frame: a resized window changes the layout's pixels at once.
    engine.AddHook(tu::Engine::Phase::Input, [&m] { m.FitScreen(); });
    engine.AddHook(tu::Engine::Phase::Render, [&m] {
        m.Draw();
        if (!m.pendingShot.empty()) {
            m.Save(m.pendingShot);
            m.pendingShot.clear();
        }
    });
    return true;
}

bool DesktopFrontEnd::PumpEvents() {
    return mImpl->window.PumpEvents();
}

void DesktopFrontEnd::Present() {
    mImpl->window.Swap();
}

bool DesktopFrontEnd::SaveScreenshot(const std::filesystem::path& path) {
    mImpl->Draw();
    return mImpl->Save(path);
}
