#pragma once
// A move budget: counts the moves that changed a slot and fails the attempt 0.4 s after the last
// allowed one unless that move solved the level.
#include "platform/core/Object.h"
#include "platform/tasks/Task.h"
#include "puzzle/GameMode.h"

namespace tu {
class Text;
}

class MoveCountdown : public GameMode {
public:
    MoveCountdown(tu::Ref<tu::Text> countText, std::shared_ptr<GameModeInfo> info);

    void Iterate() override;
    void ChangeCount(int count);
    // The pending end of the attempt, hosted by the game controller.
    tu::Task CheckOver();
    // Called as each move is counted: the move that spends the budget closes input at once, so no
    // tap of the same frame (or of the frames before the next physics step) lifts another end.
    static void MoveCounted();

    tu::TaskId checkOverRoutine;

private:
    tu::Ref<tu::Text> mCountText;
    bool mCheckOverStarted = false;
};
