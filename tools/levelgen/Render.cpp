/*
 * Boots a level in a window, plays the first moves of its solution, then draws one frame and saves
 * it as a PNG.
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
                 const std::string& png, const Pace& pace) {
    // Locals are destroyed in reverse order, so the view goes before the renderer, and the window
    // last.
    tu::Window window;
    if (!window.Open({540, 960, "levelgen", false})) return false;
    tu::render::Renderer renderer;
    if (!renderer.Init()) return false;
    LevelView view(level);
    if (!view.ok()) {
        tu::Log::Error("Level ", level.name, " did not become playable");
        return false;
    }
    // Zero moves keeps the start position; 9 with a 6-move solution plays all 6.
    for (int i = 0; i < moves && i < int(solution.size()); ++i) view.Play(solution[size_t(i)], pace);
    view.Run(0.5);
    const glm::ivec2 drawable = window.drawableSize();
    const tu::render::Letterbox box = renderer.LetterboxFor(drawable);
    tu::Screen::Set(box.size.x, box.size.y, tu::Screen::kDefaultDpi);
    renderer.Render(view.engine().scene(), drawable, 1.0f);
    // Read before Swap, after which the drawn frame may no longer be in the buffer.
    tu::Picture img = tu::ReadFramebuffer(drawable.x, drawable.y);
    window.Swap();
    return tu::WritePng(png, img);
}

}  // namespace levelgen
