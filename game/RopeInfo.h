#pragma once
// How many ends a rope of an animated level has, derived from its script.
#include <cstdint>

struct RopeInfo {
    int32_t HandleCount = 0;
    int32_t RopeIndex = 0;
};
