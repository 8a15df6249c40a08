#include "game/CountDown.h"

#include "platform/tasks/TaskScheduler.h"
#include "platform/ui/Text.h"
#include "services/PangolinConnection.h"

void CountDown::OnEnable() {
    mCurrentCount = Count;
    if (CountText) CountText->text = std::to_string(mCurrentCount);
    willSendEvent = true;
    mTask = tu::Tasks::Start(*this, CountRoutine());
}

void CountDown::OnDisable() {
    if (mTask) tu::Tasks::Stop(mTask);
    mTask = {};
    willSendEvent = false;
}

void CountDown::Update() {
    if (LoadingIcon) {
        tu::Transform& t = LoadingIcon->transform();
        t.localRotation = t.localRotation * glm::angleAxis(glm::radians(RotateSpeed), glm::vec3(0, 0, 1));
    }
}

// Counts down and, while the badge is still showing (no video yet), starts over after a second at 0,
// so a long wait reads as waiting rather than as a count stuck at 0. The timeout is reported once
// per showing.
tu::Task CountDown::CountRoutine() {
    if (Count <= 0) co_return;
    for (;;) {
        for (int i = 0; i < Count; ++i) {
            co_await tu::WaitForSecondsRealtime(1.0);
            --mCurrentCount;
            if (CountText) CountText->text = std::to_string(mCurrentCount);
            if (mCurrentCount == 0 && willSendEvent) {
                PangolinConnection::AdWaitTimedOut();
                willSendEvent = false;
            }
        }
        co_await tu::WaitForSecondsRealtime(1.0);
        mCurrentCount = Count;
        if (CountText) CountText->text = std::to_string(mCurrentCount);
    }
}
