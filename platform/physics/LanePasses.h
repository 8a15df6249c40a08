#pragma once
// The lane passes as templates over the wide-float type W (Lanes.h). Included only by the files that
// instantiate them for one width each (SolverLanes.cpp, SolverLanesAvx.cpp). Everything here has
// internal linkage and calls no shared inline function, so the copy compiled for AVX can never stand in
// for another width's at link time.
#include "platform/physics/Lanes.h"
#include "platform/physics/SolverLanes.h"

namespace tu::physics::lanes {
namespace {

template <class W>
W Dot(W ax, W ay, W az, W bx, W by, W bz) {
    return (ax * bx + ay * by) + az * bz;
}

// Share of the tangential displacement t to remove for Coulomb friction: all of it while
// |t| <= limit (sticking), else limit / |t| of it (sliding).
template <class W>
W CoulombKeep(W tl2, W limit) {
    const W one = Set(W{}, 1.0f), tiny = Set(W{}, 1e-30f);
    const W slide = Greater(tl2, limit * limit);
    const W share = limit / Sqrt(Max(tl2, tiny));
    return Or(And(slide, share), AndNot(slide, one));
}

// x_a += A g d, x_b -= B g d with d = x_b - x_a and g = 1 - L / |d|; coincident particles (a rope
// shrunk to nothing) have no direction and are left alone, padding lanes have A = B = 0.
template <class W>
void ProjectColour(const ColourRows& r) {
    const W tiny = Set(W{}, 1e-30f), eps = Set(W{}, 1e-18f), one = Set(W{}, 1.0f);
    for (size_t k = 0; k < r.lanes; k += W::N) {
        const W x0 = Load(W{}, r.ax + k), y0 = Load(W{}, r.ay + k), z0 = Load(W{}, r.az + k);
        const W x1 = Load(W{}, r.bx + k), y1 = Load(W{}, r.by + k), z1 = Load(W{}, r.bz + k);
        const W dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
        const W d2 = Dot(dx, dy, dz, dx, dy, dz);
        const W stretch = one - Load(W{}, r.rest + k) / Sqrt(Max(d2, tiny));
        const W g = And(Greater(d2, eps), stretch);
        const W ga = Load(W{}, r.ka + k) * g, gb = Load(W{}, r.kb + k) * g;
        Store(r.ax + k, x0 + ga * dx);
        Store(r.ay + k, y0 + ga * dy);
        Store(r.az + k, z0 + ga * dz);
        Store(r.bx + k, x1 - gb * dx);
        Store(r.by + k, y1 - gb * dy);
        Store(r.bz + k, z1 - gb * dz);
    }
}

// The pairs W at a time: one compare tells whether any of them touches, and most candidates are
// speculative and apart, so only a group with a touching pair pays for the projection. Its lanes are
// then added one by one, in row order, since two lanes may share a particle.
template <class W>
bool Pairs(const PairRowsView& p, const LaneArrays& l) {
    constexpr int N = W::N;
    const W tiny = Set(W{}, 1e-30f), one = Set(W{}, 1.0f), mu = Set(W{}, p.friction);
    bool any = false;
    for (size_t g = 0; g < p.rows; g += N) {
        const int32_t* a = p.a + g;
        const int32_t* b = p.b + g;
        const W dx = Gather(W{}, l.x, b) - Gather(W{}, l.x, a);
        const W dy = Gather(W{}, l.y, b) - Gather(W{}, l.y, a);
        const W dz = Gather(W{}, l.z, b) - Gather(W{}, l.z, a);
        const W len2 = Dot(dx, dy, dz, dx, dy, dz);
        const W mask = And(Less(len2, Load(W{}, p.touch2 + g)), GreaterEqual(len2, Set(W{}, 1e-18f)));
        const int touching = Bits(mask);
        if (!touching) continue;
        any = true;
        const W len = Sqrt(Max(len2, tiny));
        const W inv = one / len;
        const W nx = dx * inv, ny = dy * inv, nz = dz * inv;
        const W depth = Load(W{}, p.touch + g) - len;
        // Relative displacement over the substep; its tangential part is what friction resists.
        const W rx = dx - Load(W{}, p.d0x + g), ry = dy - Load(W{}, p.d0y + g),
                rz = dz - Load(W{}, p.d0z + g);
        const W rn = Dot(rx, ry, rz, nx, ny, nz);
        const W tx = rx - nx * rn, ty = ry - ny * rn, tz = rz - nz * rn;
        const W keep = CoulombKeep(Dot(tx, ty, tz, tx, ty, tz), mu * depth);
        alignas(32) float fx[N], fy[N], fz[N];
        Store(fx, And(mask, tx * keep - nx * depth));
        Store(fy, And(mask, ty * keep - ny * depth));
        Store(fz, And(mask, tz * keep - nz * depth));
        for (int k = 0; k < N; ++k) {
            if (!(touching & (1 << k))) continue;
            const size_t pa = size_t(a[k]), pb = size_t(b[k]);
            const float ka = p.shareA[g + size_t(k)], kb = p.shareB[g + size_t(k)];
            l.sx[pa] += ka * fx[k];
            l.sy[pa] += ka * fy[k];
            l.sz[pa] += ka * fz[k];
            l.sn[pa] += 1.0f;
            l.sx[pb] -= kb * fx[k];
            l.sy[pb] -= kb * fy[k];
            l.sz[pb] -= kb * fz[k];
            l.sn[pb] += 1.0f;
        }
    }
    return any;
}

// Every slot at once: untouched ones add zero.
template <class W>
void Apply(size_t slots, float omega, const LaneArrays& l) {
    const W om = Set(W{}, omega), one = Set(W{}, 1.0f), zero = Set(W{}, 0.0f);
    for (size_t i = 0; i < slots; i += W::N) {
        const W scale = Min(one, om / Max(Load(W{}, l.sn + i), one));
        Store(l.x + i, Load(W{}, l.x + i) + Load(W{}, l.sx + i) * scale);
        Store(l.y + i, Load(W{}, l.y + i) + Load(W{}, l.sy + i) * scale);
        Store(l.z + i, Load(W{}, l.z + i) + Load(W{}, l.sz + i) * scale);
        Store(l.sx + i, zero);
        Store(l.sy + i, zero);
        Store(l.sz + i, zero);
        Store(l.sn + i, zero);
    }
}

// The ground holds most rows and few of them touch: W rows are tested at once, and the touching ones
// projected one by one (out along the normal to touching, then friction on the substep's tangential
// displacement, Gauss-Seidel: a plane does not move, so each projection is final).
template <class W>
void Planes(const PlaneRowsView& c, const LaneArrays& l) {
    constexpr int N = W::N;
    for (size_t g = 0; g < c.rows; g += N) {
        const int32_t* slot = c.slot + g;
        const W height = Dot(Load(W{}, c.px + g), Load(W{}, c.py + g), Load(W{}, c.pz + g),
                             Gather(W{}, l.x, slot), Gather(W{}, l.y, slot), Gather(W{}, l.z, slot));
        const int touching = Bits(Greater(Load(W{}, c.reach + g), height));
        if (!touching) continue;
        for (int k = 0; k < N; ++k) {
            if (!(touching & (1 << k))) continue;
            const size_t r = g + size_t(k), i = size_t(slot[k]);
            const F1 nx{c.px[r]}, ny{c.py[r]}, nz{c.pz[r]};
            const F1 px{l.x[i]}, py{l.y[i]}, pz{l.z[i]};
            const F1 depth = F1{c.reach[r]} - Dot(nx, ny, nz, px, py, pz);
            const F1 sx = px + nx * depth, sy = py + ny * depth, sz = pz + nz * depth;
            const F1 ux = sx - F1{c.x0x[r]}, uy = sy - F1{c.x0y[r]}, uz = sz - F1{c.x0z[r]};
            const F1 un = Dot(ux, uy, uz, nx, ny, nz);
            const F1 tx = ux - nx * un, ty = uy - ny * un, tz = uz - nz * un;
            const F1 keep = CoulombKeep(Dot(tx, ty, tz, tx, ty, tz), F1{c.friction[r]} * depth);
            l.x[i] = (sx - tx * keep).v;
            l.y[i] = (sy - ty * keep).v;
            l.z[i] = (sz - tz * keep).v;
        }
    }
}

// Capsules (rods): out along the normal from the closest point of the axis to touching, then
// friction as above. Most rows near a rod touch it, so all lanes are projected together and the
// touching ones written back; the rows of a group are different particles.
template <class W>
void Capsules(const CapsuleRowsView& q, const LaneArrays& l) {
    constexpr int N = W::N;
    const W zero = Set(W{}, 0.0f), one = Set(W{}, 1.0f), small = Set(W{}, 1e-9f);
    for (size_t g = 0; g < q.rows; g += N) {
        const int32_t* slot = q.slot + g;
        auto load = [&](const float* v) { return Load(W{}, v + g); };
        const W px = Gather(W{}, l.x, slot), py = Gather(W{}, l.y, slot), pz = Gather(W{}, l.z, slot);
        const W qx = load(q.qx), qy = load(q.qy), qz = load(q.qz);
        const W ax = px - load(q.ax), ay = py - load(q.ay), az = pz - load(q.az);
        // Closest point on the axis a + q t, t in [0, 1].
        const W t = Min(Max(Dot(ax, ay, az, qx, qy, qz) * load(q.s), zero), one);
        const W dx = ax - qx * t, dy = ay - qy * t, dz = az - qz * t;
        const W len2 = Dot(dx, dy, dz, dx, dy, dz);
        const W reach = load(q.reach);
        const W touching = Less(len2, reach * reach);
        const int bits = Bits(touching);
        if (!bits) continue;
        const W len = Sqrt(len2);
        // A centre exactly on the axis has no way out; push it sideways in a fixed direction.
        const W onAxis = LessEqual(len, small);
        const W inv = one / Max(len, small);
        const W nx = Or(AndNot(onAxis, dx * inv), And(onAxis, one));
        const W ny = AndNot(onAxis, dy * inv);
        const W nz = AndNot(onAxis, dz * inv);
        const W depth = reach - len;
        const W sx = px + nx * depth, sy = py + ny * depth, sz = pz + nz * depth;
        const W ux = sx - load(q.x0x), uy = sy - load(q.x0y), uz = sz - load(q.x0z);
        const W un = Dot(ux, uy, uz, nx, ny, nz);
        const W tx = ux - nx * un, ty = uy - ny * un, tz = uz - nz * un;
        const W keep = CoulombKeep(Dot(tx, ty, tz, tx, ty, tz), load(q.friction) * depth);
        alignas(32) float ox[N], oy[N], oz[N];
        Store(ox, Or(And(touching, sx - tx * keep), AndNot(touching, px)));
        Store(oy, Or(And(touching, sy - ty * keep), AndNot(touching, py)));
        Store(oz, Or(And(touching, sz - tz * keep), AndNot(touching, pz)));
        for (int k = 0; k < N; ++k) {
            l.x[slot[k]] = ox[k];
            l.y[slot[k]] = oy[k];
            l.z[slot[k]] = oz[k];
        }
    }
}

template <class W>
const LanePasses& PassesOf() {
    static const LanePasses passes{W::N, &ProjectColour<W>, &Pairs<W>, &Apply<W>, &Planes<W>, &Capsules<W>};
    return passes;
}

}  // namespace
}  // namespace tu::physics::lanes
