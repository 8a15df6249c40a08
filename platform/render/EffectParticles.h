#pragma once
// The particles of a playing effect as billboards, computed in closed form from the effect's seed and
// the time since it started: nothing is integrated frame by frame, so a screenshot at a given moment is
// the same on every run and a paused game shows a still effect.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/graphics/Renderers.h"

namespace tu::render {

struct Billboard {
    enum class Shape { SoftDisc, Flake, Spark };
    glm::vec3 position{0.0f};
    glm::vec2 size{0.1f};   // world units, width and height
    float rotation = 0.0f;  // radians in the screen plane
    glm::vec4 color{1.0f};  // linear, alpha for blending
    Shape shape = Shape::SoftDisc;
};

struct EffectState {
    ParticleEffect::Kind kind = ParticleEffect::Kind::Puff;
    glm::vec4 startColor{1.0f};
    uint32_t seed = 1;
    float elapsed = 0.0f;  // seconds since it started
    float duration = 1.2f;
    glm::vec3 origin{0.0f};
    float scale = 1.0f;                               // world size of the whole effect
    const std::vector<glm::vec4>* palette = nullptr;  // confetti colours, when given
};

// Appends the billboards alive at `state.elapsed`.
void EmitBillboards(const EffectState& state, std::vector<Billboard>& out);

// A number in [0, 1) that depends only on the three inputs.
float Hash01(uint32_t seed, uint32_t index, uint32_t channel);

}  // namespace tu::render
