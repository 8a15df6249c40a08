// Cost of the widget tree per frame: the renderer's walk, a pointer hit test and the event system's
// frame. Together they are a slice of the 1 ms budget for one frame of game logic; a busy screen of the
// game (store grid, map, level-end panel) holds a few hundred widgets, modelled here as 24 cards of
// 5 widgets in a scrolled grid plus a header, about 150 graphics, with canvas groups and clips.
#include <benchmark/benchmark.h>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

namespace {

using namespace tu;

struct StoreScreen {
    StoreScreen() {
        Screen::Set(1080, 2340, 420);
        GameObject& root = canvas.gameObject();
        ui::CreateImage(scene, "Background", root, {0, 0}).rectTransform()->Stretch();
        Image& header = ui::CreateImage(scene, "Header", root, {1080, 240});
        for (int i = 0; i < 3; ++i) ui::CreateButton(scene, "Tab", header.gameObject(), {300, 160}, "Ropes");
        area = &ui::CreateScrollArea(scene, "Grid", root, {1000, 1600}, {1000, 2800});
        GameObject& content = area->content->gameObject();
        for (int i = 0; i < 24; ++i) {
            Image& card = ui::CreateImage(scene, "Card", content, {300, 300});
            card.rectTransform()->SetAnchoredPosition({float(i % 3) * 330 - 330, -float(i / 3) * 340 - 170});
            card.gameObject().AddComponent<CanvasGroup>().alpha = 0.9f;
            Button& buy = ui::CreateButton(scene, "Buy", card.gameObject(), {240, 90}, "250");
            buy.interactable = i % 2 == 0;
            ui::CreateImage(scene, "Icon", card.gameObject(), {160, 160}, glm::vec4(1), "rope");
            Image& bar = ui::CreateImage(scene, "Progress", card.gameObject(), {240, 20});
            bar.type = Image::Type::Filled;
            bar.SetFillAmount(0.5f);
        }
        ui::CreateEventSystem(scene);
    }
    ~StoreScreen() { Screen::Set(1080, 1920, Screen::kDefaultDpi); }

    Scene scene;
    Canvas& canvas = ui::CreateCanvas(scene);
    ScrollArea* area = nullptr;
};

void BM_UiDrawList(benchmark::State& state) {
    StoreScreen screen;
    std::vector<UiDrawItem> items;
    for (auto _ : state) {
        items.clear();
        Canvas::BuildDrawList(screen.scene, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = double(items.size());
}
BENCHMARK(BM_UiDrawList);

void BM_UiRaycast(benchmark::State& state) {
    StoreScreen screen;
    for (auto _ : state) benchmark::DoNotOptimize(Canvas::RaycastTopmost(screen.scene, {540, 1200}));
}
BENCHMARK(BM_UiRaycast);

// A frame with the finger held and dragging the grid, plus the grid's own late step.
void BM_UiEventFrameDragging(benchmark::State& state) {
    StoreScreen screen;
    EventSystem* events = EventSystem::Current();
    events->Process({{540, 1200}, true, true, false});
    float y = 1200;
    for (auto _ : state) {
        y = y > 600 ? y - 3 : 1200;
        events->Process({{540, y}, true, false, false});
        screen.area->Step(1.0f / 60);
    }
}
BENCHMARK(BM_UiEventFrameDragging);

}  // namespace

BENCHMARK_MAIN();
