#pragma once
// One environment: its parts (the first is its main object) and one rope colour per rope position.
#include <glm/vec4.hpp>
#include <vector>

#include "game/EnvorimentInfo.h"

struct CompleteEnvoriment {
    std::vector<EnvorimentInfo> Envoriments;
    // The colour of each rope material, by rope position.
    std::vector<glm::vec4> RopeMaterials;
};
