#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/appanalytics/AppAnalytics.h"
#include "platform/attribution/Attribution.h"

namespace {
// The process id keeps parallel runs apart, and removing leftovers makes each test start as a
// first run. The directory is not created here, so the code under test has to do that.
std::filesystem::path Fresh(const char* name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tu_sdk_" + std::string(name) + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    // parse throws on a broken line, so a damaged record fails the test instead of being skipped.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}
}  // namespace

TEST(Attribution, KeepsOneIdentifierPerInstallationAndReplacesABrokenOne) {
    auto dir = Fresh("id");
    tu::attribution::Attribution a;
    a.Open(dir);
    const std::string id = a.DeviceId();
    EXPECT_EQ(id.size(), 32u);
    // A second object stands for a later run: it can know the identifier only from the file.
    tu::attribution::Attribution again;
    again.Open(dir);
    EXPECT_EQ(again.DeviceId(), id);
    // Opening the stream truncates the file, and the temporary closes it at the end of the
    // statement, before the next Open reads it.
    std::ofstream(dir / "attribution_id") << "garbage";
    tu::attribution::Attribution fresh;
    fresh.Open(dir);
    EXPECT_NE(fresh.DeviceId(), id);
    EXPECT_EQ(fresh.DeviceId().size(), 32u);
}

TEST(Attribution, RecordsEventsAndRevenueAsJsonLines) {
    auto dir = Fresh("rec");
    tu::attribution::Attribution a;
    a.TrackEvent("dropped");  // not opened: nothing written anywhere
    a.Open(dir);
    a.TrackEvent("ab12cd");
    a.TrackAdRevenue({"house_mediation", 0.0125, "USD", "net", "unit", "item", {{"ad_format", "Rewarded"}}});
    auto lines = Lines(a.RecordsFile());
    // Two and not three: the event sent before Open left no line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[0]["event_token"], "ab12cd");
    EXPECT_EQ(lines[0]["adid"], a.DeviceId());
    EXPECT_EQ(lines[1]["revenue"], 0.0125);
    EXPECT_EQ(lines[1]["callback_parameters"]["ad_format"], "Rewarded");
}

TEST(AppAnalytics, DependencyCheckAnswersLaterAndEventsNeedCollection) {
    auto dir = Fresh("app");
    tu::appanalytics::AppAnalytics sdk;
    sdk.Open(dir);
    int status = -1;
    sdk.CheckAndFixDependenciesAsync([&](tu::appanalytics::DependencyStatus s) { status = int(s); });
    // The callback must not run inside the request itself; -1 is no DependencyStatus value, so it
    // shows that nothing has answered yet.
    EXPECT_EQ(status, -1);
    sdk.Update();
    EXPECT_EQ(status, 0);
    sdk.LogEvent("ad_impression", {{"currency", "USD"}});
    // Collection is off by default, so the event does not even create the file.
    EXPECT_FALSE(std::filesystem::exists(sdk.RecordsFile()));
    sdk.SetAnalyticsCollectionEnabled(true);
    sdk.LogEvent("ad_impression", {{"ad_platform", "house"}, {"currency", "USD"}});
    auto lines = Lines(sdk.RecordsFile());
    ASSERT_EQ(lines.size(), 1u);
    // Parameters are stored as pairs in the order given: [1] is the second one and [0] its name.
    EXPECT_EQ(lines[0]["parameters"][1][0], "currency");
}
