/*
 * Checks the loader against real files in a scratch folder and a fake environment held in a map.
 * Each test writes a settings file or leaves it out, fills the map, loads, and then inspects the
 * values and the captured log. The cases cover the order of the two layers, malformed input,
 * secrecy of secrets and the silent start without a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "platform/fs/Files.h"
#include "platform/log/Log.h"
#include "platform/settings/MakerSettings.h"

namespace tu::settings {
namespace {

class MakerSettingsTest : public ::testing::Test {
protected:
    // Process id and test name keep parallel runs out of each other's folders; the removal clears
    // what a crashed run under the same name may have left.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tu_settings_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The default mode keeps the permission warning out of tests that are not about it. The mode
    // is set after the write because the file must exist first.
    void WriteSettings(const std::string& text, mode_t mode = 0600) {
        ASSERT_TRUE(files::WriteAtomic(dir / kSettingsFileName, text));
        ::chmod((dir / kSettingsFileName).c_str(), mode);
    }
    MakerSettings Load() {
        return LoadMakerSettings(dir, [this](const char* name) -> const char* {
            auto it = env.find(name);
            // The pointer refers to the map's own string, which stays valid because the map does
            // not change during a load.
            return it == env.end() ? nullptr : it->second.c_str();
        });
    }

    std::filesystem::path dir;
    std::map<std::string, std::string> env;
    LogCapture log;
};

TEST_F(MakerSettingsTest, FileValuesThenEnvironmentOverrides) {
    WriteSettings(R"({"analytics_host": "http://10.0.0.1:8080/", "game_id": " g1 ", "game_secret": "s1",
                      "ad_app_id": "0123", "ad_app_signature": "abcd"})");
    MakerSettings s = Load();
    EXPECT_EQ(s.analyticsHost, "http://10.0.0.1:8080");  // trailing slash dropped, paths are appended
    EXPECT_EQ(s.timeHost, "http://10.0.0.1:8080");       // falls back to the analytics host
    EXPECT_EQ(s.gameId, "g1");
    EXPECT_EQ(s.gameSecret, "s1");
    EXPECT_EQ(s.adAppSignature, "abcd");

    // The signature is left out on purpose: its value from the file must survive the second load.
    env = {{"TWISTUP_ANALYTICS_HOST", "https://api.example.com/pangolin"},
           {"TWISTUP_TIME_HOST", "http://127.0.0.1:9"},
           {"TWISTUP_GAME_ID", "g2"},
           {"TWISTUP_GAME_SECRET", "s2"},
           {"TWISTUP_AD_APP_ID", "ffff"}};
    s = Load();
    EXPECT_EQ(s.analyticsHost, "https://api.example.com/pangolin");
    EXPECT_EQ(s.timeHost, "http://127.0.0.1:9");
    EXPECT_EQ(s.gameId, "g2");
    EXPECT_EQ(s.gameSecret, "s2");
    EXPECT_EQ(s.adAppId, "ffff");
    EXPECT_EQ(s.adAppSignature, "abcd");
}

TEST_F(MakerSettingsTest, BadInputIsLoggedAndLeftEmpty) {
    struct Case {
        const char* file;
        const char* hostEnv;
        const char* logFragment;
    } cases[] = {
        {"{\"analytics_host\": \"http://", nullptr, "is not a JSON object"},
        {"[1,2]", nullptr, "is not a JSON object"},
        {R"({"analytics_host": 5, "game_id": "g"})", nullptr, "is not a string"},
        {R"({"analytics_host": "ftp://x"})", nullptr, "is not an http:// or https:// URL"},
        {"{}", "127.0.0.1:8080", "is not an http:// or https:// URL"},
        {"{}", "http://", "is not an http:// or https:// URL"},
        {"{}", "http://host name", "is not an http:// or https:// URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        env.clear();
        if (c.hostEnv) env["TWISTUP_ANALYTICS_HOST"] = c.hostEnv;
        WriteSettings(c.file);
        // The captured log spans all the cases and fragments repeat among them, so each case
        // compares with the count before its own load and expects exactly one more line.
        size_t before = log.Count(c.logFragment);
        MakerSettings s = Load();
        EXPECT_EQ(s.analyticsHost, "");
        EXPECT_EQ(log.Count(c.logFragment), before + 1);
    }
}

TEST_F(MakerSettingsTest, SecretsNeverReachTheLogOrTheSummary) {
    // Mode 0644 together with a stored secret provokes the permission warning, and the number in
    // the host field adds a type error, so several log paths run while secrets are loaded.
    WriteSettings(R"({"game_secret": "TOPSECRET1", "ad_app_signature": "TOPSECRET2", "analytics_host": 3})",
                  0644);
    // A secret pasted into a host field is refused without being quoted.
    env["TWISTUP_TIME_HOST"] = "TOPSECRET3";
    MakerSettings s = Load();
    // "TOPSECRET3" has 10 characters; the length is all the log tells about the refused value.
    EXPECT_TRUE(log.Contains("is not an http:// or https:// URL (10 characters)"));
    std::string summary = Describe(s);
    EXPECT_NE(summary.find("game secret set"), std::string::npos);
    EXPECT_EQ(summary.find("TOPSECRET"), std::string::npos);
    EXPECT_TRUE(log.Contains("readable by others"));
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("TOPSECRET"), std::string::npos);
}

// The folder exists but holds no settings file, which counts as a normal start, so not even a
// warning may appear.
TEST_F(MakerSettingsTest, MissingFileGivesEmptySettingsQuietly) {
    MakerSettings s = Load();
    EXPECT_EQ(s.analyticsHost, "");
    EXPECT_EQ(s.gameSecret, "");
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace tu::settings
