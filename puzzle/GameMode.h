#pragma once
// Base of the move and time limits. The state machine ticks the mode of the attempt every physics
// step while the attempt is not over.
#include <memory>

#include "puzzle/GameModeInfo.h"

class GameMode {
public:
    explicit GameMode(std::shared_ptr<GameModeInfo> info) : mModeInfo(std::move(info)) {}
    virtual ~GameMode() = default;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    // The record is shared with GameModeManager.CurrentGameModeInfo, so both see the same counter.
    const std::shared_ptr<GameModeInfo>& ModeInfo() const { return mModeInfo; }
    virtual void Iterate() {}

protected:
    std::shared_ptr<GameModeInfo> mModeInfo;
};
