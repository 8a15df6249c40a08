#pragma once
// A level as a snapshot of a finished tangle: rods, slots, rope ends and every rope's particles, so the
// tangle shows at once exactly as authored. Built within one call.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/LevelBuildContext.h"
#include "game/RodData.h"
#include "game/RopeData.h"
#include "puzzle/GameModeInfo.h"

struct LoadedLevel {
    std::string name;  // the asset name, reported to analytics as "LevelID"
    // A catalogue entry read from its file's head only (id, limit, environment): the rods and ropes
    // are read from `source` when the level is first built, so start-up does not parse every level.
    bool partial = false;
    std::filesystem::path source;
    std::vector<RodData> Rods;
    std::vector<RopeData> Ropes;
    ::GameModeInfo GameModeInfo;
    int32_t RopeID = -1;
    int32_t EnvironmentID = -1;
    std::string Icon;  // picture name for the map and the challenge list

    bool IsLevelLocked() const;
    void LoadLevel(const LevelBuildContext& context) const;
};
