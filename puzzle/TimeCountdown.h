#pragma once
// A time budget in whole seconds of real time: a 4 s get-ready phase after the level is built, then a
// clock counting down; at zero the attempt fails at once.
#include <string>

#include "platform/core/Object.h"
#include "puzzle/GameMode.h"

namespace tu {
class Text;
}

class TimeCountdown : public GameMode {
public:
    TimeCountdown(tu::Ref<tu::Text> timeText, tu::Ref<tu::Text> countDownToStartText,
                  std::shared_ptr<GameModeInfo> info);

    void Iterate() override;
    void SetTimePassed(int timePassed, bool isCounDown);
    // "mm:ss" with the leading zero of the minutes only below ten minutes: 125 → "02:05", 600 → "10:00".
    static std::string ClockText(int secondsLeft);

    int mStartTime = 0;
    int mCountDown = 4;
    int mCurrentCountDown = -1;
    bool Initialized = false;

private:
    tu::Ref<tu::Text> mTimeText;
    tu::Ref<tu::Text> mCountDownToStartText;
};
