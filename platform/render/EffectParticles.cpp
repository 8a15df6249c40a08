/*
 * Turns an effect's state into billboards without keeping anything between calls. EmitBillboards()
 * picks a routine by kind; that routine loops over a fixed number of particles, derives their
 * traits by passing seed, particle index and a channel number to Hash01(), and places the moving
 * ones with Flight(). Channels keep the traits of one particle independent, so a new trait needs a
 * channel its routine does not use yet. Particles that are past their life or not yet started are
 * skipped.
 */
#include "platform/render/EffectParticles.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tu::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Uses up channels ch and ch + 1, so callers that pass 1 must leave 2 alone. With minY = -0.2 and
// a hash of 0.5, y is 0.4 and r is sqrt(0.84), about 0.92, which gives a unit vector.
glm::vec3 RandomDirection(uint32_t seed, uint32_t i, uint32_t ch, float minY) {
    // Uniform on the sphere cap above y = minY: y uniform, angle uniform.
    float y = minY + (1.0f - minY) * Hash01(seed, i, ch);
    float a = 2.0f * kPi * Hash01(seed, i, ch + 1);
    float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    return {r * std::cos(a), y, r * std::sin(a)};
}

glm::vec4 Lighten(glm::vec4 c, float k) {
    return glm::vec4(glm::mix(glm::vec3(c), glm::vec3(1.0f), k), c.a);
}

// Ballistic flight with linear drag k: x(t) = x0 + v0 (1 - e^{-kt}) / k + g-part, where the gravity
// term of the same drag is g (t - (1 - e^{-kt}) / k) / k.
glm::vec3 Flight(glm::vec3 x0, glm::vec3 v0, float g, float k, float t) {
    // k must not be 0. As t grows, e approaches 1 / k, so the launch speed carries a particle no
    // further than v0 / k: at k = 4, a speed of 0.7 adds at most 0.175. A positive g pulls down, a
    // negative one lifts.
    float e = (1.0f - std::exp(-k * t)) / k;
    return x0 + v0 * e - glm::vec3(0, g, 0) * ((t - e) / k);
}

void Puff(const EffectState& s, std::vector<Billboard>& out) {
    const int count = 14;
    // The floor keeps the divisions below finite when the duration is 0.
    const float life = std::max(0.05f, s.duration);
    for (int i = 0; i < count; ++i) {
        float delay = 0.12f * life * Hash01(s.seed, uint32_t(i), 0);
        float t = s.elapsed - delay;
        // Dividing by what is left after the delay makes late starters finish with the rest. With
        // life 1.2 and delay 0.1, an elapsed time of 0.65 gives t = 0.55 and u = 0.5.
        float u = t / (life - delay);
        if (t < 0.0f || u >= 1.0f) continue;
        glm::vec3 dir = RandomDirection(s.seed, uint32_t(i), 1, -0.2f);
        float speed = 0.35f + 0.35f * Hash01(s.seed, uint32_t(i), 3);
        Billboard b;
        b.position = s.origin + Flight(glm::vec3(0), dir * speed * s.scale, -0.15f * s.scale, 4.0f, t);
        // Fast growth that eases out: u = 0.5 already gives 0.75.
        float grow = 1.0f - (1.0f - u) * (1.0f - u);
        float w = s.scale * (0.07f + 0.16f * grow) * (0.7f + 0.6f * Hash01(s.seed, uint32_t(i), 4));
        b.size = {w, w};
        b.rotation = 2.0f * kPi * Hash01(s.seed, uint32_t(i), 5);
        b.color = Lighten(s.startColor, 0.35f + 0.4f * Hash01(s.seed, uint32_t(i), 6));
        // Fades in over the first twelfth of the life and out quadratically, so no puff pops into
        // view. At u = 0.5 the factor on the start alpha is 0.85 * 0.25, about 0.21.
        b.color.a = s.startColor.a * 0.85f * (1.0f - u) * (1.0f - u) * std::min(1.0f, u * 12.0f);
        out.push_back(b);
    }
}

void LockExplosion(const EffectState& s, std::vector<Billboard>& out) {
    const float life = std::max(0.05f, s.duration);
    const float u0 = s.elapsed / life;
    // A short flash at the lock, then sparks and broken links.
    if (u0 < 0.25f) {
        // Rescales the first quarter of the life to 0..1, over which the flash widens from 0.18 to
        // 0.53 of the scale while it fades out.
        float k = u0 / 0.25f;
        Billboard f;
        f.position = s.origin;
        float w = s.scale * (0.18f + 0.35f * k);
        f.size = {w, w};
        f.color = glm::vec4(1.0f, 0.93f, 0.7f, (1.0f - k) * 0.9f);
        out.push_back(f);
    }
    const int sparks = 26;
    for (int i = 0; i < sparks; ++i) {
        // Sparks burn out one by one, between 55% and 100% of the effect's life.
        float lifeI = life * (0.55f + 0.45f * Hash01(s.seed, uint32_t(i), 0));
        float u = s.elapsed / lifeI;
        if (u >= 1.0f) continue;
        glm::vec3 dir = RandomDirection(s.seed, uint32_t(i), 1, -0.3f);
        float speed = s.scale * (1.2f + 1.3f * Hash01(s.seed, uint32_t(i), 3));
        Billboard b;
        b.shape = Billboard::Shape::Spark;
        b.position = s.origin + Flight(glm::vec3(0), dir * speed, 2.5f * s.scale, 3.0f, s.elapsed);
        b.size = glm::vec2(0.028f, 0.028f) * s.scale * (1.0f - 0.6f * u);
        b.color = glm::mix(glm::vec4(1.0f, 0.95f, 0.6f, 1.0f), s.startColor, 0.5f * u);
        b.color.a = 1.0f - u * u;
        out.push_back(b);
    }
    const int links = 8;
    for (int i = 0; i < links; ++i) {
        float u = u0;
        if (u >= 1.0f) continue;
        // The offset of 100 keeps links clear of the spark indices 0 to 25, which hash the same
        // channels; without it a link would share its random numbers with a spark.
        glm::vec3 dir = RandomDirection(s.seed, uint32_t(i + 100), 1, 0.1f);
        Billboard b;
        b.shape = Billboard::Shape::Flake;
        b.position = s.origin + Flight(glm::vec3(0), dir * s.scale * 1.1f, 3.5f * s.scale, 1.0f, s.elapsed);
        b.size = glm::vec2(0.05f, 0.028f) * s.scale;
        b.rotation = 2.0f * kPi * Hash01(s.seed, uint32_t(i + 100), 4) + 9.0f * s.elapsed;
        b.color = glm::vec4(0.62f, 0.64f, 0.68f, 1.0f - u * u);
        out.push_back(b);
    }
}

void Confetti(const EffectState& s, std::vector<Billboard>& out) {
    // Bright flakes that burst upward, slow down in the air and flutter while they fall.
    static const glm::vec4 kPalette[] = {
        {0.98f, 0.23f, 0.30f, 1}, {1.0f, 0.78f, 0.10f, 1},  {0.20f, 0.75f, 0.35f, 1},
        {0.15f, 0.55f, 0.98f, 1}, {0.75f, 0.35f, 0.95f, 1}, {1.0f, 0.50f, 0.15f, 1},
    };
    const int count = 90;
    const float life = std::max(0.05f, s.duration);
    for (int i = 0; i < count; ++i) {
        float u = s.elapsed / life;
        if (u >= 1.0f) continue;
        glm::vec3 dir = RandomDirection(s.seed, uint32_t(i), 1, 0.45f);
        float speed = s.scale * (2.0f + 2.2f * Hash01(s.seed, uint32_t(i), 3));
        glm::vec3 p = Flight(glm::vec3(0), dir * speed, 1.6f * s.scale, 2.2f, s.elapsed);
        float phase = 2.0f * kPi * Hash01(s.seed, uint32_t(i), 4);
        float flutter = 5.0f + 5.0f * Hash01(s.seed, uint32_t(i), 5);
        p.x += 0.05f * s.scale * std::sin(flutter * s.elapsed + phase);
        Billboard b;
        b.shape = Billboard::Shape::Flake;
        b.position = s.origin + p;
        // A flake turning about its long axis shows a width of |cos spin|.
        float spin = std::abs(std::cos(flutter * 0.8f * s.elapsed + phase));
        // The 0.25 floor keeps a flake visible when it is edge-on.
        b.size = glm::vec2(0.045f, 0.075f * (0.25f + 0.75f * spin)) * s.scale;
        b.rotation = phase + 2.5f * s.elapsed * (Hash01(s.seed, uint32_t(i), 6) - 0.5f);
        if (s.palette && !s.palette->empty()) {
            const size_t n = s.palette->size();
            // A hash of 0.5 with 6 colours picks entry 3; the min holds the index to the last
            // entry.
            b.color = (*s.palette)[std::min(n - 1, size_t(Hash01(s.seed, uint32_t(i), 7) * float(n)))];
        } else {
            // Seven equally likely picks: 0 to 5 index the built-in colours and 6 stands for the
            // effect's own start colour.
            int pick = int(Hash01(s.seed, uint32_t(i), 7) * 7.0f);
            b.color = pick >= 6 ? s.startColor : kPalette[pick];
        }
        // Opaque until u = 0.8, then a linear fade: u = 0.9 gives 0.5.
        b.color.a = std::min(1.0f, (1.0f - u) * 5.0f);
        out.push_back(b);
    }
}

}  // namespace

float Hash01(uint32_t seed, uint32_t index, uint32_t channel) {
    // A PCG-style integer mix; the top 24 bits give an exact float in [0, 1).
    uint32_t h = seed * 0x9E3779B9u ^ (index + 0x7F4A7C15u) * 0x85EBCA6Bu ^ (channel + 1u) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The largest result is 16777215 / 16777216, still below 1, so scaling by 7 and truncating in
    // Confetti() gives at most 6.
    return float(h >> 8) * (1.0f / 16777216.0f);
}

void EmitBillboards(const EffectState& s, std::vector<Billboard>& out) {
    if (s.elapsed < 0.0f) return;
    switch (s.kind) {
        case ParticleEffect::Kind::Puff:
            Puff(s, out);
            break;
        case ParticleEffect::Kind::LockExplosion:
            LockExplosion(s, out);
            break;
        case ParticleEffect::Kind::Confetti:
            Confetti(s, out);
            break;
    }
}

}  // namespace tu::render
