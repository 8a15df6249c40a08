#include "platform/random/Random.h"

#include <algorithm>

namespace tu {

Random::Random() : mEngine(std::random_device{}()) {}

void Random::Seed(uint64_t seed) {
    // Both halves of a 64-bit seed count.
    std::seed_seq seq{uint32_t(seed), uint32_t(seed >> 32)};
    mEngine.seed(seq);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // 64-bit bounds so that the full int range does not overflow.
    std::uniform_int_distribution<int64_t> d(min, int64_t(max) - 1);
    return int(d(mEngine));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: every step is a float, and 0 and 1 are both reachable.
    return float(mEngine() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // In double so that a range as wide as the floats themselves does not overflow.
    double v = double(min) + (double(max) - double(min)) * double(Value());
    return std::clamp(float(v), min, max);
}

Random& Random::Global() {
    static Random instance;
    return instance;
}

}  // namespace tu
