// Counts heap allocations around the manager's update, so a regression that allocates per frame fails
// here rather than showing up as a stutter on a phone. Sanitizer builds bring their own allocator, so
// the count runs only in plain builds.
#include <gtest/gtest.h>

#if !defined(__SANITIZE_ADDRESS__)

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/tests/TweenFixture.h"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace tu;

namespace {

class AllocationTest : public tu::testing::TweenFixture {
protected:
    // The shapes a busy screen runs: moves, punches, colour fades, pulses and a sequence per coin.
    void Start(std::vector<GameObject*>& objects, std::vector<glm::vec4>& colors) {
        for (size_t i = 0; i < objects.size(); ++i) {
            Transform& t = objects[i]->transform();
            Tweens::LocalMove(t, glm::vec3(float(i), 1, 0), 0.5).SetEase(Ease::OutBack);
            Tweens::PunchScale(t, glm::vec3(0.2f), 0.4, 10, 1);
            Tweens::To(&colors[i], glm::vec4(1, 0, 0, 1), 0.3, objects[i]).SetUpdate(true);
            Tweens::Scale(t, 1.2f, 0.25).SetLoops(-1, LoopType::Yoyo);
            Sequence s = Tweens::CreateSequence();
            s.Append(Tweens::Rotate(t, glm::angleAxis(1.0f, glm::vec3(0, 1, 0)), 0.3))
                .Join(Tweens::Move(t, glm::vec3(0, 2, 0), 0.3))
                .AppendCallback([this] { ++callbacks; });
        }
    }
    int callbacks = 0;
};

TEST_F(AllocationTest, SteppingAWarmPoolAllocatesNothing) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 100; ++i) objects.push_back(&scene.CreateObject("o"));
    std::vector<glm::vec4> colors(objects.size(), glm::vec4(1));
    const long cold = gAllocations.load();
    for (int round = 0; round < 3; ++round) {
        Start(objects, colors);
        if (round == 0) {
            EXPECT_GT(gAllocations.load(), cold);  // the count does see the pool grow
        }
        Run(0.4);
        Tweens::KillAll();
        Frame();
    }
    Start(objects, colors);
    const long before = gAllocations.load();
    for (int i = 0; i < 60; ++i) tweens.Update(1.0 / 60, 1.0 / 60);
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_EQ(callbacks, 3 * 100 + 100);
    EXPECT_EQ(tweens.activeCount(), objects.size());  // the endless pulses
}

TEST_F(AllocationTest, CreatingTransformTweensInAWarmPoolAllocatesNothing) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 50; ++i) objects.push_back(&scene.CreateObject("o"));
    for (int round = 0; round < 2; ++round) {
        for (GameObject* o : objects) {
            Tweens::LocalMove(o->transform(), glm::vec3(1), 0.5).SetEase(Ease::OutBack);
            Tweens::PunchScale(o->transform(), glm::vec3(0.2f), 0.4);
        }
        Tweens::KillAll();
        Frame();
    }
    const long before = gAllocations.load();
    for (GameObject* o : objects) {
        Tweens::LocalMove(o->transform(), glm::vec3(2), 0.5).SetEase(Ease::InOutSine).SetDelay(0.1);
        Tweens::PunchScale(o->transform(), glm::vec3(0.1f), 0.3);
    }
    EXPECT_EQ(gAllocations.load() - before, 0);
}

}  // namespace

#endif  // !__SANITIZE_ADDRESS__
