#pragma once
// The solver's lane passes (the red-black distance colours, the particle-pair and Jacobi passes, the
// plane and capsule rows), written once over the wide-float type of Lanes.h and compiled for one,
// four and eight lanes. The solver picks a width once and calls through this table; every width does
// the same IEEE operations in the same order, so they give the same bits.
#include <cstddef>
#include <cstdint>

namespace tu::physics {

// Positions during the iterations (split by coordinate) and the Jacobi sums of the pair pass.
struct LaneArrays {
    float* x;
    float* y;
    float* z;
    float* sx;
    float* sy;
    float* sz;
    float* sn;
};

// One colour of the red-black distance pass: lane k joins slot k of `a` and slot k of `b`.
struct ColourRows {
    float *ax, *ay, *az, *bx, *by, *bz;
    const float *ka, *kb, *rest;
    size_t lanes;  // a multiple of 8
};

// Particle pairs: slots, contact distance (and its square), mass shares, separation at the substep
// start. A multiple of 8 rows, padded with pairs that never touch.
struct PairRowsView {
    const int32_t *a, *b;
    const float *touch2, *touch, *shareA, *shareB, *d0x, *d0y, *d0z;
    size_t rows;
    float friction;
};

// Static collider rows, grouped by collider, each collider's run padded to a multiple of 8 with rows
// that never touch, so a group never holds one particle twice. Planes: normal p, reach = radius +
// offset. Capsules: end a, axis q = b - a, s = 1 / |q|^2, reach = both radii. x0: the particle at the
// substep start, for friction.
struct PlaneRowsView {
    const int32_t* slot;
    const float *reach, *friction, *px, *py, *pz, *x0x, *x0y, *x0z;
    size_t rows;
};
struct CapsuleRowsView {
    const int32_t* slot;
    const float *reach, *friction, *ax, *ay, *az, *qx, *qy, *qz, *s, *x0x, *x0y, *x0z;
    size_t rows;
};

struct LanePasses {
    int width;
    void (*projectColour)(const ColourRows& rows);
    // Adds every touching pair's push and friction to the sums; whether any pair touched.
    bool (*pairs)(const PairRowsView& rows, const LaneArrays& l);
    // Moves each slot by its sum times min(1, omega / count) and clears the sums.
    void (*apply)(size_t slots, float omega, const LaneArrays& l);
    void (*planes)(const PlaneRowsView& rows, const LaneArrays& l);
    void (*capsules)(const CapsuleRowsView& rows, const LaneArrays& l);
};

// The passes for `width` lanes (1, 4 or 8), or null when this build or processor cannot run them.
const LanePasses* LanePassesFor(int width);

}  // namespace tu::physics
