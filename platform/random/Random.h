#pragma once
// Uniform random numbers for game rules. One seed gives one sequence (on one build), so `--seed` replays a
// run exactly. The ranges follow the game's habits: an int range excludes its max (for picking an index),
// a float range includes it.
#include <cstdint>
#include <random>

namespace tu {

class Random {
public:
    // Unseeded: a fresh seed from the system, for play.
    Random();
    explicit Random(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed);

    // In [min, max). An empty or reversed range gives min.
    int Range(int min, int max);
    // In [min, max], either end reachable. A reversed range is read the other way round.
    float Range(float min, float max);
    // In [0, 1], both ends included.
    float Value();

    // The game's shared instance; main() seeds it from `--seed` before anything draws.
    static Random& Global();

private:
    std::mt19937 mEngine;
};

}  // namespace tu
