#include "puzzle/MoveCountdown.h"

#include <string>

#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/ui/Text.h"
#include "puzzle/InputManager.h"

MoveCountdown::MoveCountdown(tu::Ref<tu::Text> countText, std::shared_ptr<GameModeInfo> info)
    : GameMode(std::move(info)), mCountText(std::move(countText)) {
    mModeInfo->CurrentValue = -1;
    if (GameManager::Instance) GameManager::Instance->DuplicateMove = 0;
}

void MoveCountdown::Iterate() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    int count = gm->Handle_Move - gm->DuplicateMove;
    if (count != mModeInfo->CurrentValue) ChangeCount(count);
    if (mModeInfo->CurrentValue >= mModeInfo->MaxValue && !mCheckOverStarted) {
        mCheckOverStarted = true;
        checkOverRoutine = tu::Tasks::Start(*gm, CheckOver());
    }
}

void MoveCountdown::ChangeCount(int count) {
    mModeInfo->CurrentValue = count;
    if (mCountText) mCountText->text = std::to_string(mModeInfo->MaxValue - mModeInfo->CurrentValue);
    // The punch of the counter is a look only; it waits for the tween library.
}

tu::Task MoveCountdown::CheckOver() {
    // The task outlives nothing but the controller; read everything through it, never through `this`,
    // because the mode object may be replaced while the task waits.
    GameManager* gm = GameManager::Instance;
    if (gm && gm->InputManager) gm->InputManager->InputEnabled = false;
    co_await tu::WaitForSeconds(0.4);
    gm = GameManager::Instance;
    if (gm && gm->GameStateMachine && !gm->GameStateMachine->IsGameFinished())
        gm->GameStateMachine->TurnFailState();
}
