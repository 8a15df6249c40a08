/*
 * Runs a store review as two coroutine tasks: OnCreate starts the request that fills
 * _playReviewInfo, and ShowInAppReview later starts the launch that uses it up.
 */
#include "services/InAppReviewController.h"

#include "platform/log/Log.h"
#include "platform/review/ReviewService.h"
#include "platform/tasks/TaskScheduler.h"

namespace TaviroCore::InAppReview {

void InAppReviewController::OnCreate() {
    Instance = this;
    if (!_reviewManager) _reviewManager = std::make_shared<tu::ReviewService>();
    tu::Tasks::Start(*this, RequestReview());
}

void InAppReviewController::OnDestroy() {
    // A later controller may have taken over Instance, and its pointer must survive this one's
    // end.
    if (Instance == this) Instance = nullptr;
}

tu::Task InAppReviewController::RequestReview() {
    auto request = _reviewManager->RequestReviewFlow();
    // The lambda holds its own copy of request while the task is suspended.
    co_await tu::WaitUntil([request] { return request->done; });
    if (request->error != tu::ReviewError::None) {
        tu::Log::Info("InAppReviewTask: ", tu::ToString(request->error));
        co_return;
    }
    _playReviewInfo = request->ticket;
    co_await tu::NextFrame();
}

void InAppReviewController::ShowInAppReview() {
    tu::Log::Info("ShowInAppReview:InAppReviewController");
    tu::Tasks::Start(*this, LaunchReview());
}

tu::Task InAppReviewController::LaunchReview() {
    auto launch = _reviewManager->LaunchReviewFlow(_playReviewInfo);
    co_await tu::WaitUntil([launch] { return launch->done; });
    // Dropped after a failed launch too, so no ticket is launched twice.
    _playReviewInfo.reset();
    if (launch->error != tu::ReviewError::None) tu::Log::Info("InAppReview: ", tu::ToString(launch->error));
}

}  // namespace TaviroCore::InAppReview
