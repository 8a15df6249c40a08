/*
 * Runs a timed attempt from repeated Iterate calls, in two phases that both measure whole seconds
 * from mStartTime. The get-ready phase keeps input off; the second phase writes elapsed time to
 * the shared mode info and turns the game to its fail state once the maximum is reached.
 */
#include "puzzle/TimeCountdown.h"

#include <algorithm>

#include "game/GameManager.h"
#include "game/GameplayStateMachine.h"
#include "game/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/time/Clock.h"
#include "platform/ui/Text.h"
#include "puzzle/InputManager.h"

namespace {
int NowSeconds() {
    // Cutting to whole seconds lets Iterate redraw only when the number changes.
    return int(tu::Clock::Main().realtimeSinceStartup());
}

void SetInput(bool enabled) {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->InputManager) gm->InputManager->InputEnabled = enabled;
}
}  // namespace

TimeCountdown::TimeCountdown(tu::Ref<tu::Text> timeText, tu::Ref<tu::Text> countDownToStartText,
                             std::shared_ptr<GameModeInfo> info)
    : GameMode(std::move(info)),
      mTimeText(std::move(timeText)),
      mCountDownToStartText(std::move(countDownToStartText)) {}

std::string TimeCountdown::ClockText(int s) {
    int m = s / 60, r = s % 60;
    std::string text;
    if (s < 600) text += "0";
    text += std::to_string(m) + ":";
    if (r <= 9) text += "0";
    text += std::to_string(r);
    return text;
}

void TimeCountdown::Iterate() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager || !gm->LevelManager->LevelCreated()) return;
    if (!Initialized) {
        Initialized = true;
        SetInput(false);
        if (mCountDownToStartText) mCountDownToStartText->gameObject().SetActive(true);
        mStartTime = NowSeconds();
        SetTimePassed(0, false);
    }
    if (mCurrentCountDown < mCountDown) {
        // mCurrentCountDown starts at -1, so second 0 already counts as a change and draws the
        // first number.
        int e = NowSeconds() - mStartTime;
        if (e == mCurrentCountDown) return;
        SetTimePassed(e, true);
        if (mCurrentCountDown >= mCountDown) {
            // The clock restarts here so the get-ready seconds are not charged to the budget.
            mStartTime = NowSeconds();
            SetInput(true);
            if (mCountDownToStartText) mCountDownToStartText->gameObject().SetActive(false);
        }
        return;
    }
    int e = NowSeconds() - mStartTime;
    if (e != mModeInfo->CurrentValue) SetTimePassed(e, false);
    if (mModeInfo->CurrentValue >= mModeInfo->MaxValue && gm->GameStateMachine)
        gm->GameStateMachine->TurnFailState();
}

void TimeCountdown::SetTimePassed(int timePassed, bool isCounDown) {
    if (isCounDown) {
        mCurrentCountDown = timePassed;
        // With mCountDown at 4, seconds 0 to 4 show 3, 3, 2, 1, 0. A stall that jumps to second 6
        // still shows 0 and ends the phase.
        int s = std::clamp(mCountDown - timePassed, 0, 3);
        if (mCountDownToStartText) mCountDownToStartText->text = std::to_string(s);
        return;
    }
    mModeInfo->CurrentValue = timePassed;
    // A clock past its budget reads 00:00 rather than a negative time.
    int s = std::max(0, mModeInfo->MaxValue - mModeInfo->CurrentValue);
    if (mTimeText) mTimeText->text = ClockText(s);
}
