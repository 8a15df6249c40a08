/*
 * Checks how defaults, the settings file and the environment combine, and that refused values
 * change nothing. Folder writes a real settings.json for each case, while the environment is a map
 * behind a lambda, so the process's own variables play no part.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/mediation/NetworkSettings.h"

using namespace tu::mediation;

namespace {
std::filesystem::path Folder(const std::string& json) {
    // The test's name keeps tests out of each other's folders. Calls within one test share a
    // folder and overwrite the file, so load before calling Folder again.
    auto dir = std::filesystem::temp_directory_path() /
               ("tu_ads_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // anything loads it.
    std::ofstream(dir / "settings.json") << json;
    return dir;
}
}  // namespace

TEST(NetworkSettings, DefaultsFileThenEnvironment) {
    auto none = LoadNetworkSettings(Folder("{}"), [](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(none.fill, 1.0);
    EXPECT_EQ(none.latencySeconds, 1.5);
    EXPECT_EQ(none.videoSeconds, 15.0);
    EXPECT_TRUE(none.startError.empty());
    EXPECT_FALSE(none.seed);

    // Latency is set in both places: 0.25 from here must beat the file's 3. The file's quoted "6"
    // must be read like a plain number.
    std::map<std::string, const char*> env = {{"TWISTUP_ADS_LATENCY", "0.25"}, {"TWISTUP_ADS_SEED", "42"}};
    auto s = LoadNetworkSettings(
        Folder(R"({"ads": {"fill": 0.5, "latency": 3, "start_error": "down", "video_seconds": "6"}})"),
        [&](const char* k) -> const char* { return env.count(k) ? env[k] : nullptr; });
    EXPECT_EQ(s.fill, 0.5);
    EXPECT_EQ(s.latencySeconds, 0.25);
    EXPECT_EQ(s.startError, "down");
    EXPECT_EQ(s.videoSeconds, 6.0);
    EXPECT_EQ(s.seed, 42u);
}

TEST(NetworkSettings, BadValuesKeepTheirDefaults) {
    // Each value fails a different check: 2 is above the fill range, "-1" is not all digits,
    // "soon" is no number, and 0 is below the 0.5 s minimum.
    std::map<std::string, const char*> env = {{"TWISTUP_ADS_FILL", "2"}, {"TWISTUP_ADS_SEED", "-1"}};
    auto s =
        LoadNetworkSettings(Folder(R"({"ads": {"latency": "soon", "video_seconds": 0}})"),
                            [&](const char* k) -> const char* { return env.count(k) ? env[k] : nullptr; });
    EXPECT_EQ(s.fill, 1.0);
    EXPECT_EQ(s.latencySeconds, 1.5);
    EXPECT_EQ(s.videoSeconds, 15.0);
    EXPECT_FALSE(s.seed);
    // An empty lookup is allowed and means no overrides.
    auto notObject = LoadNetworkSettings(Folder(R"({"ads": 3})"), nullptr);
    EXPECT_EQ(notObject.fill, 1.0);

    NetworkSettings t;
    std::string error;
    EXPECT_FALSE(ApplySetting(t, "fill", "nan", &error));
    EXPECT_EQ(error, "fill: not a number");
    // The value is a valid number, so the refusal comes from the unknown key.
    EXPECT_FALSE(ApplySetting(t, "colour", "1", &error));
    EXPECT_TRUE(ApplySetting(t, "fill", "0", &error));
    EXPECT_EQ(t.fill, 0.0);
}
