#pragma once
// A stored rod: where it stands, its slots bottom first, its chain and its name.
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "game/RodPathData.h"

struct RodData {
    glm::vec3 RodPosition{0.0f};
    std::vector<RodPathData> Paths;
    bool IsLocked = false;
    int32_t RodName = 0;
};
