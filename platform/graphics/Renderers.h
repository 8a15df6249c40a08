#pragma once
// Render components: plain data on scene objects that the renderer reads after each frame.
// The game sets meshes, materials and effects here and never touches the graphics API.
#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/graphics/Material.h"
#include "platform/physics/Ids.h"

namespace tu {

namespace physics {
class Solver;
}

// Meshes the renderer generates in code, sized by the object's transform scale.
enum class MeshKind {
    Rod,          // rounded cylinder, 1 unit tall, standing on its origin
    Collar,       // ring around a rod (a rope end's handle)
    ChainCollar,  // the chained look of a locked handle
    Sphere,
    Cube,
    Plane,  // floor / backdrop, 1 × 1 in X-Z
    Coin,
};

class MeshRenderer : public Component {
    TU_COMPONENT(MeshRenderer)
public:
    MeshKind mesh = MeshKind::Cube;
    Material material;
    bool castShadow = true;
};

// Draws one rope actor of a solver as a smooth tube or a chain of links.
class RopeRenderer : public Component {
    TU_COMPONENT(RopeRenderer)
public:
    enum class Style { Tube, Chain };
    const physics::Solver* solver = nullptr;
    physics::ActorId actor;
    Style style = Style::Tube;
    float thickness = 0.06f;  // diameter
    Material material;
};

// A small particle system drawn as billboards: puffs, lock explosions, confetti.
class ParticleEffect : public Component {
    TU_COMPONENT(ParticleEffect)
public:
    enum class Kind { Puff, LockExplosion, Confetti };
    Kind kind = Kind::Puff;
    glm::vec4 startColor{1.0f};
    float duration = 1.2f;
    bool loop = false;
    uint32_t seed = 1;
    // Confetti colours (linear); empty: a bright mix of its own with startColor among them.
    std::vector<glm::vec4> palette;

    void Play();
    void Stop();
    bool isPlaying() const { return mPlaying; }
    // Seconds since Play, on game time.
    float elapsed() const { return mElapsed; }

protected:
    void Update() override;
    void OnDisable() override { mPlaying = false; }

private:
    bool mPlaying = false;
    float mElapsed = 0.0f;
};

}  // namespace tu
