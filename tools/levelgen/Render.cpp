/*
 * Plays a level up to a chosen moment and saves what the renderer draws as one or more PNG files.
 * The window, the renderer and the level view are set up in that order, and a failure in any of
 * them ends the call with false before a picture is written.
 */
#include "tools/levelgen/Render.h"

#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Screen.h"
#include "platform/window/Window.h"
#include "tools/levelgen/Harness.h"

namespace levelgen {

bool RenderLevel(const LoadedLevel& level, const std::vector<Move>& solution, int moves,
                 const std::string& png, const Pace& pace, double midMove, int frames) {
    tu::Window window;
    if (!window.Open({540, 960, "levelgen", false})) return false;
    tu::render::Renderer renderer;
    if (!renderer.Init()) return false;
    LevelView view(level);
    if (!view.ok()) {
        tu::Log::Error("Level ", level.name, " did not become playable");
        return false;
    }
    for (int i = 0; i < moves && i < int(solution.size()); ++i) view.Play(solution[size_t(i)], pace);
    // Once the solution has no move left to start, `midMove` is ignored and the board settles for
    // 0.5 s instead.
    if (midMove >= 0 && moves < int(solution.size())) {
        const Move next = solution[size_t(moves)];
        if (!view.Tap(next.from)) return false;
        view.Run(0.3 + pace.hold);
        if (!view.Tap(next.to)) return false;
        view.Run(midMove);
    } else {
        view.Run(0.5);
    }
    const glm::ivec2 drawable = window.drawableSize();
    const tu::render::Letterbox box = renderer.LetterboxFor(drawable);
    tu::Screen::Set(box.size.x, box.size.y, tu::Screen::kDefaultDpi);
    const size_t dot = png.rfind('.');
    for (int f = 0; f < frames; ++f) {
        // Time advances only between pictures: with `midMove` 0.1 and three frames they show about
        // 0.100, 0.117 and 0.133 s.
        if (f > 0) view.Run(1.0 / 60);
        renderer.Render(view.engine().scene(), drawable, 1.0f);
        // Read before the swap, because the back buffer's contents are not guaranteed afterwards.
        tu::Picture img = tu::ReadFramebuffer(drawable.x, drawable.y);
        window.Swap();
        const std::string name =
            frames == 1 ? png : png.substr(0, dot) + "-" + std::to_string(f + 1) + png.substr(dot);
        if (!tu::WritePng(name, img)) return false;
    }
    return true;
}

}  // namespace levelgen
