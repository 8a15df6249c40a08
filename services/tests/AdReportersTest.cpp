// The small ad-revenue and attribution reporters: milestone events and impression parameters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/appanalytics/AppAnalytics.h"
#include "platform/attribution/Attribution.h"
#include "services/AppAnalyticsController.h"
#include "services/AttributionEvents.h"

// Tokens must be six lower-case letters or digits and must differ between milestones. A level that
// is not a milestone gives an empty token, including close neighbours such as 4, 6, 99 and 101.
TEST(AttributionEvents, OneEventPerMilestoneLevelAndNoneForOthers) {
    const int milestones[] = {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    std::set<std::string> tokens;
    for (int level : milestones) {
        const std::string token = AttributionEvents::TokenFor(level);
        ASSERT_EQ(token.size(), 6u) << level;
        // The cast matters because islower and isdigit are undefined for a negative char.
        for (char c : token) EXPECT_TRUE(std::islower(uint8_t(c)) || std::isdigit(uint8_t(c))) << token;
        tokens.insert(token);
    }
    // The set drops repeats, so eleven entries prove that no two milestones share a token.
    EXPECT_EQ(tokens.size(), 11u) << "one token per milestone";
    for (int level : {0, 1, 4, 6, 15, 99, 101, 200})
        EXPECT_EQ(AttributionEvents::TokenFor(level), "") << level;

    // The process id keeps parallel runs apart, and the removal stops old records from joining the
    // list read below.
    auto dir = std::filesystem::temp_directory_path() / ("tu_milestones_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    tu::attribution::Attribution::Main().Open(dir);
    for (int level = 1; level <= 12; ++level) AttributionEvents::SendLevelMilestone(level);
    // The file is read before Close, so each record must already be on disk when
    // SendLevelMilestone returns.
    std::ifstream in(tu::attribution::Attribution::Main().RecordsFile());
    std::vector<std::string> sent;
    for (std::string line; std::getline(in, line);)
        sent.push_back(nlohmann::json::parse(line)["event_token"]);
    // Of levels 1 to 12 only 5 and 10 are milestones, so exactly two records remain, in sending
    // order.
    EXPECT_EQ(sent,
              (std::vector<std::string>{AttributionEvents::TokenFor(5), AttributionEvents::TokenFor(10)}));
    tu::attribution::Attribution::Main().Close();
    std::filesystem::remove_all(dir);
}

TEST(AppAnalyticsController, ImpressionParametersLeadWithPlatformCurrencyAndPlacement) {
    auto p = AppAnalyticsController::ImpressionParameters(
        "TwistUp3D_drd_RW", {{"network_type", "mediation"}, {"ad_revenue", "0.012"}, {"country", "US"}});
    // Three fixed pairs come first, then the caller's three in their given order. The assertion
    // stops the test before an index could run past the end.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0], (std::pair<std::string, std::string>{"ad_platform", "house"}));
    EXPECT_EQ(p[1], (std::pair<std::string, std::string>{"currency", "USD"}));
    EXPECT_EQ(p[2], (std::pair<std::string, std::string>{"placement", "TwistUp3D_drd_RW"}));
    EXPECT_EQ(p[3].first, "network_type");
    EXPECT_EQ(p[4], (std::pair<std::string, std::string>{"ad_revenue", "0.012"}));
    EXPECT_EQ(p[5].first, "country");
}
