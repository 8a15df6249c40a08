#pragma once
// One scripted step of an animated level: with FromName == ToName it adds the rope's next end to that
// rod, otherwise it moves the top end of rod FromName to rod ToName.
#include <cstdint>

struct ActionData {
    int32_t FromName = 0;
    int32_t ToName = 0;
    int32_t RopeIndex = 0;

    bool IsEqual(const ActionData& o) const {
        return FromName == o.FromName && ToName == o.ToName && RopeIndex == o.RopeIndex;
    }
};
