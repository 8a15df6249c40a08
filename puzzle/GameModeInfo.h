#pragma once
// The limit of one level: its kind, its budget, the level it belongs to, and the counter of the
// attempt being played (-1 until the first count).
#include <cstdint>

#include "puzzle/GameModes.h"

struct GameModeInfo {
    int32_t Mode = int32_t(GameModes::DIFFICULTY);
    int32_t MaxValue = 0;
    int32_t LevelID_Index = 0;
    int32_t CurrentValue = -1;

    GameModeInfo() = default;
    GameModeInfo(int32_t mode, int32_t value, int32_t levelID_index)
        : Mode(mode), MaxValue(value), LevelID_Index(levelID_index) {}
    // A fresh copy for a new attempt: the counter starts again.
    static GameModeInfo FreshCopy(const GameModeInfo& info) {
        return GameModeInfo(info.Mode, info.MaxValue, info.LevelID_Index);
    }
};
