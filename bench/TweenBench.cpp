// What the frame loop pays for tweens. A busy screen of this game runs a few dozen; 1,000 is the stress
// figure. Budget: all of one frame's game logic is 1 ms, so 1,000 running tweens should step in well
// under a tenth of that (the time per iteration is one frame's update; `per_tween` divides it out).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace {

using namespace tu;

constexpr double kFrame = 1.0 / 60;

// A scene of `count` objects, each running one endless tween of the kinds the game uses most.
struct Stage {
    explicit Stage(int count) {
        TweenManager::SetMain(&tweens);
        colors.resize(size_t(count), glm::vec4(1));
        for (int i = 0; i < count; ++i) {
            GameObject& o = scene.CreateObject("o");
            Transform& t = o.transform();
            switch (i % 5) {
                case 0:
                case 1:
                    Tweens::LocalMove(t, glm::vec3(1, 2, 0), 0.7)
                        .SetEase(Ease::OutBack)
                        .SetLoops(-1, LoopType::Yoyo);
                    break;
                case 2:
                    Tweens::PunchScale(t, glm::vec3(0.2f), 0.4).SetLoops(-1);
                    break;
                case 3:
                    Tweens::Rotate(t, glm::angleAxis(2.0f, glm::vec3(0, 1, 0)), 1.0)
                        .SetLoops(-1, LoopType::Yoyo);
                    break;
                case 4:
                    Tweens::To(&colors[size_t(i)], glm::vec4(1, 0, 0, 0.4f), 0.3, &o)
                        .SetUpdate(true)
                        .SetLoops(-1, LoopType::Yoyo);
                    break;
            }
        }
    }
    ~Stage() { TweenManager::SetMain(nullptr); }

    Scene scene;
    TweenManager tweens;
    std::vector<glm::vec4> colors;
};

void BM_RunningTweens(benchmark::State& state) {
    Stage stage(int(state.range(0)));
    for (auto _ : state) stage.tweens.Update(kFrame, kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_tween"] =
        benchmark::Counter(double(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunningTweens)->Arg(100)->Arg(1000)->Arg(10000);

// Sequences of the coin-fly shape (grow, then a delayed flight with a callback), looping forever.
void BM_RunningSequences(benchmark::State& state) {
    Scene scene;
    TweenManager tweens;
    TweenManager::SetMain(&tweens);
    int arrivals = 0;
    for (int i = 0; i < state.range(0); ++i) {
        Transform& t = scene.CreateObject("coin").transform();
        Sequence s = Tweens::CreateSequence();
        s.Append(Tweens::Scale(t, 0.8f, 0.3))
            .Insert(0.3 + 0.02 * (i % 10), Tweens::Move(t, glm::vec3(4, 6, 0), 0.9).SetEase(Ease::InBack))
            .AppendCallback([&arrivals] { ++arrivals; })
            .SetLoops(-1)
            .SetUpdate(true);
    }
    for (auto _ : state) tweens.Update(kFrame, kFrame);
    benchmark::DoNotOptimize(arrivals);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_tween"] =
        benchmark::Counter(double(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TweenManager::SetMain(nullptr);
}
BENCHMARK(BM_RunningSequences)->Arg(100)->Arg(1000);

// Starting a tween and letting it die, in a warm pool: the cost of a tap that punches a button.
void BM_StartAndFinish(benchmark::State& state) {
    Scene scene;
    TweenManager tweens;
    TweenManager::SetMain(&tweens);
    Transform& t = scene.CreateObject("button").transform();
    for (auto _ : state) {
        Tweens::PunchScale(t, glm::vec3(0.2f), 0.2, 10, 1);
        tweens.Update(1.0, 1.0);
    }
    state.SetItemsProcessed(state.iterations());
    TweenManager::SetMain(nullptr);
}
BENCHMARK(BM_StartAndFinish);

}  // namespace

BENCHMARK_MAIN();
