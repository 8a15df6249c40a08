#include "puzzle/MoveCountdown.h"

#include <string>

#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "platform/tasks/TaskScheduler.h"
#include "platform/time/Clock.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Text.h"
#include "puzzle/InputManager.h"
#include "puzzle/MoveCountPanel.h"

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
    if (!mCountText) return;
    const int left = mModeInfo->MaxValue - mModeInfo->CurrentValue;
    mCountText->text = std::to_string(left);
    tu::GameObject* panelObject = mCountText->gameObject().parent();
    while (panelObject && !panelObject->GetComponent<MoveCountPanel>()) panelObject = panelObject->parent();
    if (const MoveCountPanel* panel = panelObject ? panelObject->GetComponent<MoveCountPanel>() : nullptr)
        mCountText->color = left <= MoveCountPanel::kWarnAt ? panel->WarningColor : panel->CountColor;
    if (mModeInfo->CurrentValue == 0) return;
    // A spent move punches the counter. A punch in progress is finished first, so punches in quick
    // succession never leave the counter at a scale caught half-way.
    tu::Transform& t = mCountText->transform();
    tu::Tweens::Kill(mCountText->gameObject(), true);
    tu::Tweens::PunchScale(t, glm::vec3(0.2f), 0.2, 10, 1.0f);
}

void MoveCountdown::MoveCounted() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->GameStateMachine || gm->GameStateMachine->IsGameFinished()) return;
    auto* mode = dynamic_cast<MoveCountdown*>(gm->GameStateMachine->CurrentGameMode());
    if (!mode || gm->Handle_Move - gm->DuplicateMove < mode->mModeInfo->MaxValue) return;
    if (gm->InputManager) gm->InputManager->InputEnabled = false;
    InputManager::ResetQueue();
    gm->GameStateMachine->SetInputClosedByLimit();
}

tu::Task MoveCountdown::CheckOver() {
    // The task outlives nothing but the controller; read everything through it, never through `this`,
    // because the mode object may be replaced while the task waits.
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->GameStateMachine) co_return;
    const uint64_t attempt = gm->GameStateMachine->Attempt();
    if (gm->InputManager) gm->InputManager->InputEnabled = false;
    InputManager::ResetQueue();
    gm->GameStateMachine->SetInputClosedByLimit();
    co_await tu::WaitForSeconds(0.4);
    // An end still flying back after an over-stretch must land in its slot first; the wait is
    // bounded so that a state that never settles cannot hold the attempt open for ever.
    const double settleUntil = tu::Clock::Main().time() + 3.0;
    co_await tu::WaitUntil([settleUntil] {
        GameManager* g = GameManager::Instance;
        return !g || !g->GameStateMachine || g->GameStateMachine->PlaySettled() ||
               tu::Clock::Main().time() >= settleUntil;
    });
    gm = GameManager::Instance;
    // A restart since then began a new attempt: this end belongs to the old one.
    if (gm && gm->GameStateMachine && gm->GameStateMachine->Attempt() == attempt &&
        !gm->GameStateMachine->IsGameFinished())
        gm->GameStateMachine->TurnFailState();
}
