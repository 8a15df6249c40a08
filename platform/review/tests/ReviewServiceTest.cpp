/*
 * Runs the review service against an opener whose launcher only records its arguments, so no
 * browser starts. One launch succeeds first, then a table of failing launches reuses the same
 * service and its spent ticket.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/review/ReviewService.h"
#include "platform/urls/UrlOpener.h"

// The desktop review flow opens the store page once per ticket, through the opener, and names each failure.
TEST(ReviewService, ATicketOpensTheStorePageOnceAndFailuresAreNamed) {
    std::vector<std::vector<std::string>> launched;
    bool launcherWorks = true;
    // Both variables are captured by reference, so the table can switch the launcher to failing
    // later.
    tu::UrlOpener opener([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return launcherWorks;
    });
    tu::ReviewService service(&opener);

    auto request = service.RequestReviewFlow();
    ASSERT_TRUE(request->done);
    EXPECT_EQ(request->error, tu::ReviewError::None);
    ASSERT_TRUE(request->ticket);

    auto launch = service.LaunchReviewFlow(request->ticket);
    EXPECT_TRUE(launch->done);
    EXPECT_EQ(launch->error, tu::ReviewError::None);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), tu::ReviewService::kStorePage);

    struct Case {
        const char* what;
        std::shared_ptr<tu::ReviewTicket> ticket;
        bool launcher;
        tu::ReviewError expected;
    };
    // The last row requests its ticket while the table is built. It gets id 2, above the spent id
    // 1, so it reaches the launcher and fails there.
    const Case cases[] = {
        {"no ticket", nullptr, true, tu::ReviewError::NoTicket},
        {"used ticket", request->ticket, true, tu::ReviewError::TicketUsed},
        {"no handler for the link", service.RequestReviewFlow()->ticket, false,
         tu::ReviewError::StoreUnavailable},
    };
    for (const Case& c : cases) {
        launcherWorks = c.launcher;
        EXPECT_EQ(service.LaunchReviewFlow(c.ticket)->error, c.expected) << c.what;
    }
    // The failed open is not counted, so the first launch remains the only one.
    EXPECT_EQ(service.launches(), 1);
    EXPECT_STREQ(tu::ToString(tu::ReviewError::StoreUnavailable), "StoreUnavailable");
}
