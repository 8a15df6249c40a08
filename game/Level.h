#pragma once
// A level in its animated form: empty rods on a grid and a script that makes the tangle while the
// player watches.
#include <vector>

#include "game/ActionData.h"
#include "game/LevelBuildContext.h"
#include "game/RopeInfo.h"
#include "game/StickData.h"
#include "platform/tasks/Task.h"
#include "puzzle/GameModeInfo.h"

struct Level {
    std::string name;
    std::vector<StickData> StickDatas;
    std::vector<ActionData> ActionDatas;
    ::GameModeInfo GameModeInfo;

    Level() = default;
    Level(std::vector<ActionData> actionDatas, std::vector<StickData> stickDatas)
        : StickDatas(std::move(stickDatas)), ActionDatas(std::move(actionDatas)) {}

    // One entry per rope in order of first appearance; every add step after the first counts an end.
    std::vector<RopeInfo> RopeInfos() const;
    bool IsLevelLocked() const;
    // Places ropes and rods, then plays the script as a task on the controller; the completion action
    // runs when the script has ended.
    void CreateLevel(const LevelBuildContext& context) const;
};
