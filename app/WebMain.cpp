// twistup in the browser: the same application and window as on the desktop, driven by the page's
// animation frames. The page (app/web/shell.html, app/web/pre.js) has loaded the profile folder from
// IndexedDB and the packed assets before main() runs; the automation commands answer through the
// page's twistup({cmd: ...}) function.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/Automation.h"
#include "app/DesktopFrontEnd.h"
#include "app/GameApp.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/log/Log.h"
#include "platform/render/Letterbox.h"
#include "platform/runtime/Engine.h"

namespace {

// Where the page put things (see app/web/pre.js and the packaging in app/CMakeLists.txt).
constexpr const char* kProfileDir = "/profile";
constexpr const char* kAssetsDir = "/assets";

struct WebGame {
    std::unique_ptr<tu::AudioMixer> audio;
    std::unique_ptr<GameApp> app;
    DesktopFrontEnd window;
    tu::Automation automation;
    double lastSeconds = 0;  // the page's clock at the last animation frame
    double owed = 0;         // real time not yet run as frames
    long presented = 0;      // pictures shown
    bool readyTold = false;
};

WebGame* gGame = nullptr;

// The canvas's size in CSS pixels: the window's logical size, which the pointer reports.
glm::ivec2 CssSize() {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    return {int(w), int(h)};
}

void RegisterWebCommands(WebGame& g) {
    using nlohmann::json;
    tu::Engine& engine = g.app->engine();
    // Layout pixels (what "rod_point" answers) to the page's CSS pixels, for a real touch there.
    g.automation.Register("page_point", [](const json& c) {
        constexpr double kFar = 1e6;
        glm::vec2 p{float(tu::Automation::Number(c, "x", -kFar, kFar)),
                    float(tu::Automation::Number(c, "y", -kFar, kFar))};
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &dw, &dh);
        glm::ivec2 css = CssSize();
        tu::render::Letterbox box = tu::render::Letterbox::Fit({dw, dh});
        if (dw <= 0 || dh <= 0) return tu::Automation::Error("no canvas yet");
        return json{{"x", (float(box.origin.x) + p.x) * float(css.x) / float(dw)},
                    {"y", (float(box.origin.y) + p.y) * float(css.y) / float(dh)}};
    });
    // The game's frames and the pictures shown (fewer when drawing a picture takes longer than a frame).
    g.automation.Register("frames", [&g, &engine](const json&) {
        return json{{"frame", engine.clock().frameCount()},
                    {"presented", g.presented},
                    {"time", engine.clock().time()},
                    {"now", emscripten_get_now() / 1000.0}};
    });
}

// Frames of exactly 1/60 s, as many as the real time since the last animation frame asks for, the same
// frames the desktop's window loop and a headless run make, so a replay plays back alike. Time is
// rounded to whole frames (a display's 16.5 ms interval is one frame, not none then two), and a stall or
// a tab in the background drops time rather than racing to catch up.
void Frame() {
    constexpr double kFrame = 1.0 / 60;
    constexpr int kMaxFramesPerPass = 4;
    WebGame& g = *gGame;
    g.window.PumpEvents();
    const double now = emscripten_get_now() / 1000.0;
    g.owed =
        g.lastSeconds == 0 ? kFrame : std::min(g.owed + (now - g.lastSeconds), kMaxFramesPerPass * kFrame);
    g.lastSeconds = now;
    // A display faster than 60 Hz: this animation frame keeps the last picture.
    if (g.owed < kFrame / 2) return;
    for (; g.owed >= kFrame / 2; g.owed -= kFrame) g.app->engine().Frame(kFrame);
    g.window.Present();
    ++g.presented;
    if (!g.readyTold && g.app->gameLoaded()) {
        g.readyTold = true;
        EM_ASM({
            if (Module.twistupReady) Module.twistupReady();
        });
    }
}

// The page hides or shows the tab: the same as the desktop window losing or gaining focus (the
// analytics queue is saved and sent on loss).
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (gGame && gGame->app) gGame->app->SetFocus(!e->hidden);
    return EM_FALSE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* tu_web_command(const char* line) {
    static std::string answer;
    if (!gGame) {
        answer = R"({"ok": false, "error": "the game has not started"})";
        return answer.c_str();
    }
    answer = gGame->automation.HandleLine(line ? line : "");
    return answer.c_str();
}

int main() {
    glm::ivec2 css = CssSize();
    gGame = new WebGame;  // lives as long as the page
    WebGame& g = *gGame;
    // Sound starts suspended until the first touch (the page resumes it then; browsers require that).
    g.audio = tu::OpenSdlAudioOrNull();
    tu::AudioMixer::SetMain(g.audio.get());

    GameAppOptions options;
    options.profileDir = kProfileDir;
    options.assetsDir = kAssetsDir;
    options.screenWidth = css.x > 0 ? css.x : 390;
    options.screenHeight = css.y > 0 ? css.y : 844;
    if (std::string error = GameApp::CheckLevels(options.assetsDir); !error.empty()) {
        tu::Log::Error("twistup: ", error);
        return 1;
    }
    g.app = std::make_unique<GameApp>(options);
    DesktopFrontEnd::Settings ws;
    ws.width = options.screenWidth;
    ws.height = options.screenHeight;
    ws.vsync = true;
    if (!g.window.Open(*g.app, ws)) {
        tu::Log::Error("twistup: no WebGL2 context");
        EM_ASM({
            if (Module.twistupFailed) Module.twistupFailed("This browser cannot show WebGL2.");
        });
        return 1;
    }
    RegisterWebCommands(g);
    g.app->RegisterAutomation(g.automation);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    // 0: the browser's animation frame paces the loop; main returns and the page keeps running it.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
