/*
 * Hands out numbered review tickets and spends each on one attempt to open the store page. Both
 * steps finish at once, so the returned operation is already done and carries either a ticket or
 * an error.
 */
#include "platform/review/ReviewService.h"

#include "platform/log/Log.h"
#include "platform/urls/UrlOpener.h"

namespace tu {

const char* ToString(ReviewError error) {
    switch (error) {
        case ReviewError::None:
            return "None";
        case ReviewError::NoTicket:
            return "NoTicket";
        case ReviewError::TicketUsed:
            return "TicketUsed";
        case ReviewError::StoreUnavailable:
            return "StoreUnavailable";
    }
    return "Unknown";
}

ReviewService::ReviewService(UrlOpener* opener, std::string storePage)
    : mOpener(opener), mStorePage(std::move(storePage)) {}

std::shared_ptr<ReviewOperation> ReviewService::RequestReviewFlow() {
    auto op = std::make_shared<ReviewOperation>();
    op->ticket = std::make_shared<ReviewTicket>(ReviewTicket{mNextTicket++});
    op->done = true;
    return op;
}

std::shared_ptr<ReviewOperation> ReviewService::LaunchReviewFlow(
    const std::shared_ptr<ReviewTicket>& ticket) {
    auto op = std::make_shared<ReviewOperation>();
    op->done = true;
    if (!ticket) {
        op->error = ReviewError::NoTicket;
    } else if (ticket->id <= mLastUsed) {
        // Ids start at 1 and only the highest one spent is kept, so launching ticket 3 also spends
        // 1 and 2.
        op->error = ReviewError::TicketUsed;
    } else {
        // Marked before opening, so a failed launch uses up the ticket too.
        mLastUsed = ticket->id;
        UrlOpener& opener = mOpener ? *mOpener : UrlOpener::Global();
        if (opener.Open(mStorePage))
            ++mLaunches;
        else
            op->error = ReviewError::StoreUnavailable;
    }
    return op;
}

}  // namespace tu
