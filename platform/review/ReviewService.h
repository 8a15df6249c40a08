#pragma once
// The platform's in-app review service, in the two steps phones use: ask for a review flow (a ticket), then
// launch it with that ticket. A desktop has no rating sheet, so launching opens the game's store page
// through the safe URL opener; the game never learns whether the player rated.
#include <memory>
#include <string>

namespace tu {

class UrlOpener;

enum class ReviewError { None, NoTicket, TicketUsed, StoreUnavailable };
const char* ToString(ReviewError error);

struct ReviewTicket {
    int id = 0;
};

// One asynchronous step; done once the service has answered.
struct ReviewOperation {
    bool done = false;
    ReviewError error = ReviewError::None;
    std::shared_ptr<ReviewTicket> ticket;  // the request's result, when it succeeded
};

class ReviewService {
public:
    static constexpr const char* kStorePage =
        "https://play.google.com/store/apps/details?id=com.taviro.twistup3d";

    explicit ReviewService(UrlOpener* opener = nullptr, std::string storePage = kStorePage);

    std::shared_ptr<ReviewOperation> RequestReviewFlow();
    // A ticket serves one launch; none, or one used already, fails without opening anything.
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const std::shared_ptr<ReviewTicket>& ticket);

    int launches() const { return mLaunches; }

private:
    UrlOpener* mOpener;
    std::string mStorePage;
    int mNextTicket = 1;
    int mLastUsed = 0;
    int mLaunches = 0;
};

}  // namespace tu
