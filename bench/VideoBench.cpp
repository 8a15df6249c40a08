// Cross-promotion video: what a picture costs the decoder's worker, what taking a new picture costs the
// main thread, and what its upload costs the frame. The clip is the first shipped one (240 x 240 H.264).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "bench/Budget.h"
#include "bench/OffscreenWindow.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePixels.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiFactory.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"
#include "platform/window/Window.h"

namespace {

using namespace tu;
const std::filesystem::path kClip = TWISTUP_ASSETS_DIR "/promo/tm_1.mp4";

// One picture decoded and converted to RGBA, looping through the clip, on the calling thread. Budget:
// 4 ms, a tenth of a picture's time at 24 per second, so one worker core keeps up with room to spare.
void BM_DecodePicture(benchmark::State& state) {
    video::VideoDecoder decoder;
    std::string error;
    if (!decoder.Open(kClip, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    video::Picture picture;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (decoder.Next(picture, &error) != video::VideoDecoder::Result::Picture) {
            decoder.Rewind(&error);
            decoder.Next(picture, &error);
        }
        benchmark::DoNotOptimize(picture.rgba.data());
    }
    const double mean = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                        double(state.iterations());
    bench::Budget(state, mean > 4e-3, "decoding a picture took more than 4 ms");
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMicrosecond);

// A frame on the main thread in which a new picture is due and waiting in the queue: the swap of buffers
// and the version bump, with the engine's (empty) frame around it. Budget: 50 µs, a twentieth of the
// 1 ms of game logic a frame may take.
void BM_NewPictureOnMainThread(benchmark::State& state) {
    Engine engine;
    GameObject& o = engine.scene().CreateObject("Video");
    Image& image = o.AddComponent<Image>();
    VideoPlayer& player = o.AddComponent<VideoPlayer>();
    player.clip = {"tm_1", kClip};
    player.targetImage = &image;
    player.Play();
    while (!player.isPrepared()) {
        engine.Frame(0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    uint64_t before = player.picturesShown();
    double worst = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));  // the worker fills its queue
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        engine.Frame(1.0 / 24);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, took);
        total += took;
    }
    const double shown = double(player.picturesShown() - before);
    state.counters["new_pictures_per_frame"] = shown / double(state.iterations());
    state.counters["worst_us"] = worst * 1e6;
    player.Stop();
    bench::Budget(state, total / double(state.iterations()) > 50e-6,
                  "a frame taking a new picture took the main thread more than 50 µs");
}
BENCHMARK(BM_NewPictureOnMainThread)->Unit(benchmark::kMicrosecond)->Iterations(500);

// A UI frame at 540 x 960 holding the 240 x 240 picture, finished on the GPU: /1 with a new picture
// every frame (uploaded), /0 with the same one (not uploaded). The difference is the upload.
void BM_PictureUpload(benchmark::State& state) {
    Window window;
    if (!bench::OpenOffscreenWindow(window, state)) return;
    {
        render::Renderer renderer;
        renderer.Init();
        Engine engine;
        Canvas& canvas = ui::CreateCanvas(engine.scene(), "Canvas");
        Image& image = ui::CreateImage(engine.scene(), "Picture", canvas.gameObject(), {230, 230});
        auto pixels = std::make_shared<ImagePixels>();
        pixels->width = pixels->height = 240;
        pixels->rgba.assign(240 * 240 * 4, 200);
        image.pixels = pixels;
        engine.Advance(1.0 / 60);
        glm::ivec2 size = window.drawableSize();
        render::Letterbox box = renderer.LetterboxFor(size);
        Screen::Set(box.size.x, box.size.y, Screen::kDefaultDpi);
        int uploads = 0;
        for (auto _ : state) {
            if (state.range(0)) ++pixels->version;
            renderer.Render(engine.scene(), size, 1.0f);
            glFinish();
            uploads += renderer.uiStats().pictureUploads;
        }
        state.counters["uploads_per_frame"] = double(uploads) / double(state.iterations());
    }
}
BENCHMARK(BM_PictureUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
TWISTUP_BENCHMARK_MAIN()
