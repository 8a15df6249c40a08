#pragma once
// The colour scheme of an environment, as the renderer draws it behind and under the puzzle: a sky
// gradient from top to horizon, a floor that fades into the horizon, and the strength of the blob
// shadows. The environment code puts one on an active object; without one the renderer falls back to
// the main camera's background colour. Colours are linear RGBA, like materials (Material::FromHex).
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/graphics/Material.h"

namespace tu {

class EnvironmentLook : public Component {
    TU_COMPONENT(EnvironmentLook)
public:
    glm::vec4 skyTop = Material::FromHex(0x7ec8f2);
    glm::vec4 skyHorizon = Material::FromHex(0xd9f0fb);
    glm::vec4 floor = Material::FromHex(0xf3e9dc);
    glm::vec4 light = Material::FromHex(0xfff4e0);  // the key light's colour
    float floorHeight = 0.0f;                       // world y of the ground the ropes lie on
    float floorRadius = 3.0f;  // the floor disc fades out into the sky by this distance from the origin
    bool drawFloor = true;
    float shadowStrength = 0.5f;  // darkening right under a caster touching the floor
};

}  // namespace tu
