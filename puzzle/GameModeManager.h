#pragma once
// Holds the limit record of the attempt being played; the state machine sets it at every level start.
#include <memory>

#include "platform/core/Component.h"
#include "puzzle/GameModeInfo.h"

class GameModeManager : public tu::Component {
    TU_COMPONENT(GameModeManager)
public:
    std::shared_ptr<GameModeInfo> CurrentGameModeInfo = std::make_shared<GameModeInfo>();
};
