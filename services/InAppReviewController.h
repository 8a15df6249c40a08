#pragma once
// Asks the platform's review service for its rating sheet: a ticket is fetched once on creation and
// spent by the first ShowInAppReview; errors are logged by name and otherwise ignored.
#include <memory>

#include "platform/core/Component.h"
#include "platform/tasks/Task.h"

namespace tu {
class ReviewService;
struct ReviewTicket;
}  // namespace tu

namespace TaviroCore::InAppReview {

class InAppReviewController : public tu::Component {
    TU_COMPONENT(InAppReviewController)
public:
    static inline InAppReviewController* Instance = nullptr;

    std::shared_ptr<tu::ReviewService> _reviewManager;  // set before creation to use another service
    std::shared_ptr<tu::ReviewTicket> _playReviewInfo;

    void ShowInAppReview();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    tu::Task RequestReview();
    tu::Task LaunchReview();
};

}  // namespace TaviroCore::InAppReview
