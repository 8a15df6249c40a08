#pragma once
// A static collider of the level's solver (a rod's capsule, the floor's plane), kept in the solver
// while the object is active and moved with the object between steps. Ray casts against the solver
// name the object hit through it.
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/physics/ColliderSettings.h"
#include "platform/physics/Ids.h"

class RopeSolver;

class SolverCollider : public tu::Component {
    TU_COMPONENT(SolverCollider)
public:
    tu::physics::ColliderShape shape = tu::physics::ColliderShape::Capsule;
    // Capsule ends in the object's local space; the radius in world units.
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f, 0.0f, 0.33f};
    float radius = 0.04f;
    float friction = 0.5f;
    bool collidesWithRopes = true;
    // The ray-cast layer is the object's layer.

    tu::physics::ColliderId colliderId() const { return mCollider; }
    tu::physics::ColliderSettings WorldSettings() const;
    // Re-sends the world shape when the object moved since the last sync.
    void Sync();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    tu::Ref<RopeSolver> mSolver;
    tu::physics::ColliderId mCollider;
    tu::physics::ColliderSettings mSent;
};
