#pragma once
// Creation settings of a rope actor.
#include <cstdint>
#include <vector>

#include "platform/physics/RopeBlueprint.h"
#include "platform/physics/RopeSolverData.h"

namespace tu::physics {

// Pins one particle to a handle. The particle follows the handle kinematically: the game sets the
// target each step and the particle arrives there by the end of it.
struct AttachmentSettings {
    int controlPoint = 0;  // the blueprint control point whose particle is pinned
};

struct RopeSettings {
    RopeBlueprint blueprint;
    std::vector<AttachmentSettings> attachments;
    // When set, the rope starts from `initialState` instead of laying particles along the blueprint
    // path. The arrays must be consistent; otherwise the blueprint is used and the fault logged.
    bool startFromState = false;
    RopeSolverData initialState;
    uint64_t userData = 0;  // opaque to the solver
};

}  // namespace tu::physics
