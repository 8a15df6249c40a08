#pragma once
// How the ropes behave while a solution is played: after every solver step, how deep particles of
// two ropes (or of one rope, past the neighbours the solver leaves to the distance constraints) lie
// in each other, how deep a particle lies in a rod or the ground, how far a rope is stretched, and
// whether a strand went through another one (two segments that lay across each other, close, and
// are found on each other's other side one step later).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/physics/ColliderSettings.h"
#include "tools/levelgen/Harness.h"

namespace tu::physics {
class Solver;
}  // namespace tu::physics

namespace levelgen {

// A depth with where it was reached.
struct Worst {
    float value = 0;  // depths in units of the particle radius (the rope's half thickness)
    int move = -1;    // 1-based move being played, 0 before the first
    double time = 0;  // game seconds since the level opened
    std::string what;
};

struct RopeFigures {
    bool ok = false;
    std::string why;
    int steps = 0;
    // An end is a ring on its rod: its pinned particle sits on the rod's axis, so the rope's first
    // particles lie in the rod and in the strands of the other ends stacked on it. Those count apart,
    // as "at a ring" (a particle nearer a pinned particle along its rope than a rod radius and a
    // thickness); everything else is "in the open".
    Worst ropeRope, ropeRopeAtRing;  // particles of different ropes
    Worst selfRope, selfRopeAtRing;  // particles of one rope, beyond the skipped neighbours
    Worst rod;                       // a free particle in the open into a rod's capsule
    Worst ground;                    // a free particle below its radius over the ground
    Worst stretch;                   // current length / rest length of a rope in play (a ratio)
    Worst limitShare;                // current length / the game's over-stretch limit
    int passThroughs = 0;            // strands in the open found on the other side of another strand
    Worst passThrough;               // the deepest of them (value: overlap after the flip, in radii)
    nlohmann::json Json() const;
};

// Measures one solver state after a step; `prev` carries the crossings seen the step before.
class RopeMeter {
public:
    // `limits`: per actor in particle order, the game's length limit, or 0 for a rope that is
    // finishing (its rest length shrinking to nothing), which is left out of the stretch.
    void Measure(const tu::physics::Solver& solver,
                 const std::vector<tu::physics::ColliderSettings>& colliders,
                 const std::vector<float>& limits, int move, double time);
    RopeFigures figures;

private:
    struct Crossing {
        uint64_t key;
        int8_t side;
    };
    std::vector<Crossing> mLast, mNow;
    size_t mLastCount = 0;
    std::vector<float> mToPin;
};

// Plays the solution at the pace from the level's start with a meter on every step.
RopeFigures MeasureRopes(const LoadedLevel& level, const std::vector<Move>& solution, const Pace& pace);
// The paces the rope figures are taken at: quick taps, slow taps, a held drag.
const std::vector<Pace>& RopePaces();

}  // namespace levelgen
