#pragma once
// The level's state as a replay compares it: which rope end sits in which slot, which ropes are
// tangled, and where every particle of the solver is, bit for bit.
#include "replay/ReplayFile.h"

namespace replay {

struct LevelDigest {
    unsigned char slots[32]{}, tangles[32]{}, particles[32]{};
    FrameHash Short() const;
    FinalHash Full() const;
};

// Of the level of the running controller; an empty level when there is none.
LevelDigest DigestLevel();

// Every rod of the level holds only ends of finished ropes (or nothing): the level is won.
bool LevelSolved();

}  // namespace replay
