// twistup: the game executable. Windowed by default; --headless runs the same loop without a window.
#include <SDL2/SDL.h>

#include <cmath>
#include <csignal>
#include <iostream>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/GameApp.h"
#include "app/Options.h"
#include "platform/fs/Files.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/input/Pointer.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/random/Random.h"
#include "platform/camera/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TestPattern.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"
#include "platform/window/Window.h"

namespace {

volatile std::sig_atomic_t gQuitRequested = 0;
void OnSignal(int) { gQuitRequested = 1; }

std::filesystem::path ScreenshotName(const std::filesystem::path& profile) {
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    return profile / "screenshots" / (std::string("twistup-") + stamp + "-" + std::to_string(SDL_GetTicks()) + ".png");
}

int RunHeadless(tu::Engine& engine, const tu::Options& o) {
    const double frame = 1.0 / 60;
    for (long i = 0; !gQuitRequested && (!o.frames || i < *o.frames); ++i) engine.Frame(frame);
    return 0;
}

// The commands every headless run understands; the game scene adds its own.
void RegisterPlatformCommands(tu::Automation& automation, tu::Engine& engine, tu::PreferenceStore& prefs) {
    using nlohmann::json;
    automation.Register("advance", [&engine](const json& c) {
        double seconds = c.at("seconds").get<double>();
        if (!(seconds >= 0) || seconds > 3600) return tu::Automation::Error("seconds must be within 0 and 3600");
        engine.Advance(seconds);
        return json{{"time", engine.clock().time()}, {"frame", engine.clock().frameCount()}};
    });
    automation.Register("pointer", [](const json& c) {
        const std::string phase = c.at("phase").get<std::string>();
        glm::vec2 p{c.at("x").get<float>(), c.at("y").get<float>()};
        if (phase == "down")
            tu::Pointer::Main().Queue(tu::Pointer::Phase::Down, p);
        else if (phase == "move")
            tu::Pointer::Main().Queue(tu::Pointer::Phase::Move, p);
        else if (phase == "up")
            tu::Pointer::Main().Queue(tu::Pointer::Phase::Up, p);
        else
            return tu::Automation::Error("phase must be down, move or up");
        return json::object();
    });
    automation.Register("prefs", [&prefs](const json&) {
        json file = json::parse(prefs.Serialize(), nullptr, false);
        json flat = json::object();
        for (const char* section : {"ints", "floats", "strings"})
            if (file.is_object() && file.contains(section))
                for (auto& [k, v] : file[section].items()) flat[k] = v;
        return json{{"prefs", flat}};
    });
}

int RunAutomation(GameApp& app) {
    tu::Automation automation;
    RegisterPlatformCommands(automation, app.engine(), app.prefs());
    app.RegisterAutomation(automation);
    automation.Run(std::cin, std::cout);
    return 0;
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
        default: break;
    }
    return 1;
}

int RunWindowed(GameApp& app, const tu::Options& o, const std::filesystem::path& profile) {
    tu::Engine& engine = app.engine();
    tu::Window window;
    if (!window.Open({o.width, o.height, "TwistUp 3D", true})) return 1;
    window.onFocusChanged = [&app](bool focused) { app.SetFocus(focused); };
    tu::render::Renderer renderer;
    tu::TestPattern pattern;
    // A renderer that cannot start (a driver refusing a shader) still leaves a window that answers.
    const bool rendering = renderer.Init();
    const bool patternReady = pattern.Init();
    if (!rendering && !patternReady) return 1;

    PointerMapping mapping;
    mapping.window = SDL_GL_GetCurrentWindow();
    auto fitScreen = [&] {
        glm::ivec2 drawable = window.drawableSize();
        mapping.box = renderer.LetterboxFor(drawable);
        tu::Screen::Set(mapping.box.size.x, mapping.box.size.y, window.dpi());
    };
    fitScreen();
    SDL_SetEventFilter(MapPointerEvent, &mapping);
    // Before input and update each frame: a resized window changes the layout's pixels at once.
    engine.AddHook(tu::Engine::Phase::Input, fitScreen);

    bool screenshotDue = false;
    std::filesystem::path screenshotPath = o.screenshotPath;
    window.onKeyDown = [&](int key) {
        if (key == SDLK_F12) {
            screenshotDue = true;
            screenshotPath = ScreenshotName(profile);
        }
    };
    if (!o.screenshotPath.empty()) screenshotDue = true;

    engine.AddHook(tu::Engine::Phase::Render, [&] {
        glm::ivec2 size = window.drawableSize();
        // Until the scene holds a camera or a canvas, the placeholder picture shows the loop runs.
        const bool sceneHasContent = tu::Camera::Main() || !tu::Canvas::RootCanvases(engine.scene()).empty();
        if (rendering && sceneHasContent)
            renderer.Render(engine.scene(), size, float(engine.clock().fixedStepFraction()));
        else if (patternReady)
            pattern.Draw(size.x, size.y, float(engine.clock().time()));
        if (screenshotDue) {
            screenshotDue = false;
            tu::Picture img = tu::ReadFramebuffer(size.x, size.y);
            if (tu::WritePng(screenshotPath, img)) tu::Log::Info("Screenshot saved to ", screenshotPath.string());
        }
    });

    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    for (long i = 0; !gQuitRequested && (!o.frames || i < *o.frames); ++i) {
        if (!window.PumpEvents()) break;
        uint64_t now = SDL_GetPerformanceCounter();
        double dt = i == 0 ? 1.0 / 60 : double(now - last) / freq;
        last = now;
        engine.Frame(dt);
        window.Swap();
    }
    SDL_SetEventFilter(nullptr, nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tu::ParseResult parsed = tu::ParseOptions(args);
    if (parsed.help) {
        std::fputs(tu::Usage(), stdout);
        return 0;
    }
    if (!parsed.ok) {
        std::fprintf(stderr, "twistup: %s\n%s", parsed.error.c_str(), tu::Usage());
        return 2;
    }
    const tu::Options& o = parsed.options;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (o.seed) tu::Random::Global().Seed(*o.seed);

    std::filesystem::path profile = o.profileDir.empty() ? tu::files::DefaultProfileDir() : std::filesystem::path(o.profileDir);
    std::error_code ec;
    std::filesystem::create_directories(profile, ec);
    if (ec) tu::Log::Error("Cannot create the profile folder ", profile.string(), ": ", ec.message());

    int rc = 0;
    {
        // Sound only with a window; headless runs keep the silent device that records what played.
        std::unique_ptr<tu::AudioMixer> audio;
        if (!o.headless) {
            audio = tu::OpenSdlAudioOrNull();
            tu::AudioMixer::SetMain(audio.get());
        }
        GameAppOptions appOptions;
        appOptions.profileDir = profile;
        appOptions.assetsDir = TWISTUP_ASSETS_DIR;
        appOptions.remoteConfigPath = o.remoteConfigPath;
        appOptions.screenWidth = o.width;
        appOptions.screenHeight = o.height;
        GameApp app(appOptions);
        if (o.automation)
            rc = RunAutomation(app);
        else
            rc = o.headless ? RunHeadless(app.engine(), o) : RunWindowed(app, o, profile);
        app.Quit();
        tu::AudioMixer::SetMain(nullptr);
    }
    SDL_Quit();
    return rc;
}
