#pragma once
// One slot of a stored rod: whether it starts with a rope end and whose.
#include <cstdint>

struct RodPathData {
    bool IsFull = false;
    int32_t RopeIndex = -1;
};
