#pragma once
// A stored rope: its particle state and the pose of each of its ends, in the template's end order.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/physics/RopeSolverData.h"

struct RopeData {
    tu::physics::RopeSolverData RopeSolverData;
    std::vector<glm::vec3> RopeHandlePositions;
    std::vector<glm::quat> RopeHandleRotations;
    int32_t RopeIndex = 0;
};
