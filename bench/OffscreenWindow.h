#pragma once
// The 540 x 960 GL window the drawing benchmarks measure in: SDL's offscreen driver (Mesa's software
// rasteriser on CI) unless the environment names another driver.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/window/Window.h"

namespace bench {

// False, with the benchmark skipped, when no GL window can be had here.
inline bool OpenOffscreenWindow(tu::Window& window, benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (window.Open({540, 960, "bench", false})) return true;
    state.SkipWithError("no GL window");
    return false;
}

}  // namespace bench
