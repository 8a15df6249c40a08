// Renderer budgets: the CPU time of building every rope's mesh in a frame (nine ropes of 37 to 77
// particles, the largest level), and whole frames on the machine's GL at the default window size.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <vector>

#include "bench/OffscreenWindow.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Renderers.h"
#include "platform/physics/testing/LevelScene.h"
#include "platform/render/Renderer.h"
#include "platform/render/RopeMesh.h"
#include "platform/render/testing/TestScenes.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Screen.h"
#include "platform/window/Window.h"

namespace {

using namespace tu;

// What the 3D pass does on the CPU for each rope every frame: blend the two physics states, sample
// the spline and sweep the tube (or lay the chain links).
void BM_BuildAllRopeMeshes(benchmark::State& state) {
    const bool chain = state.range(0) == 1;
    physics::Solver solver;
    auto level = physics::testing::BuildLevelScene(solver, 9);
    physics::testing::Run(solver, 40);
    std::vector<glm::vec3> particles, centre;
    std::vector<render::MeshVertex> tube;
    std::vector<glm::mat4> links;
    render::TubeSettings settings;
    size_t vertices = 0, particleCount = 0;
    for (auto _ : state) {
        vertices = 0, particleCount = 0;
        for (physics::ActorId rope : level.ropes) {
            render::InterpolatedParticles(solver, rope, 0.5f, particles);
            render::SmoothCentreLine(particles);
            render::SampleSpline(particles, settings.subdivisions, centre);
            if (chain) {
                render::BuildChainLinks(centre, render::ChainLinkPitch(0.06f), links);
                vertices += links.size();
            } else {
                render::BuildTubeVertices(centre, 0.03f, settings, tube);
                vertices += tube.size();
            }
            particleCount += particles.size();
        }
        benchmark::DoNotOptimize(tube.data());
        benchmark::DoNotOptimize(links.data());
    }
    state.counters["ropes"] = double(level.ropes.size());
    state.counters["particles"] = double(particleCount);
    state.counters[chain ? "links" : "vertices"] = double(vertices);
    state.SetLabel(chain ? "chain links; budget 0.2 ms" : "tubes; budget 0.2 ms");
}
BENCHMARK(BM_BuildAllRopeMeshes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole frame of the level in play under the level-complete panel, finished on the GPU (glFinish),
// at 540 × 960: on CI and this machine that is Mesa's software rasteriser through the offscreen driver.
void BM_FrameAt540x960(benchmark::State& state) {
    Window window;
    if (!bench::OpenOffscreenWindow(window, state)) return;
    {
        render::Renderer renderer;
        render::Renderer::Settings settings;
        settings.msaaSamples = int(state.range(0));
        renderer.Init(settings);
        Engine engine;
        auto level = render::testing::BuildLevel(engine.scene());
        if (state.range(1)) render::testing::BuildCompletePanel(engine.scene());
        engine.Advance(1.0 / 60);
        glm::ivec2 size = window.drawableSize();
        render::Letterbox box = renderer.LetterboxFor(size);
        Screen::Set(box.size.x, box.size.y, Screen::kDefaultDpi);
        for (auto _ : state) {
            level.solver->Step(0.04f);
            renderer.Render(engine.scene(), size, 0.5f);
            glFinish();
        }
        state.counters["draw_calls"] = double(renderer.sceneStats().drawCalls + renderer.uiStats().drawCalls);
        state.SetLabel(std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) + ", msaa " +
                       std::to_string(state.range(0)) + (state.range(1) ? ", with panel" : ""));
    }
}
BENCHMARK(BM_FrameAt540x960)
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
