/*
 * Checks how a JSON configuration file gets from disk to the game's getters, and what happens when
 * it is refused. Each test writes small files into a folder of its own, then looks at
 * PangolinConnection, the RemoteConfig singleton or the captured log. Load is expected to check
 * and apply in one step, while Read returns a result that the caller passes to Init. The singleton
 * outlives a test, so the fixture clears it before and after.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "analytics/RemoteConfig.h"
#include "platform/log/Log.h"
#include "services/PangolinConnection.h"
#include "services/RemoteConfigFile.h"

namespace {

class RemoteConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name joins the process id and the test name, so test processes running at the same
        // time don't delete each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("tu_remote_file_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        pangolin::RemoteConfig::GetInstance().Clear();
    }
    void TearDown() override {
        pangolin::RemoteConfig::GetInstance().Clear();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::filesystem::path p = dir / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    std::filesystem::path dir;
    tu::LogCapture log;
};

TEST_F(RemoteConfigFileTest, AGoodFileReachesTheGetters) {
    auto file = Write("config.json", R"({"tag": "maker_try",
        "data": {"keys": ["level_index", "endgame_coin", "chest_mode", "claimx3_type"],
                 "values": ["5,4,3", "25", "true", "getx3"]}})");
    ASSERT_TRUE(RemoteConfigFile::Load(file));
    EXPECT_EQ(PangolinConnection::GetLevelIDs(), "5,4,3");
    EXPECT_EQ(PangolinConnection::GetEndGameCoin(), 25);
    EXPECT_TRUE(PangolinConnection::GetChestMode());
    EXPECT_EQ(PangolinConnection::GetClaimx3Type(), "getx3");
    EXPECT_EQ(pangolin::RemoteConfig::GetInstance().userTag, "maker_try");
    // Keys the file leaves out keep their built-in defaults.
    EXPECT_EQ(PangolinConnection::GetOpenNowRopeCoin(), 1000);
    EXPECT_TRUE(log.Contains("4 keys"));
}

TEST_F(RemoteConfigFileTest, TheFileWinsOverAConfigurationAlreadyInPlace) {
    pangolin::RemoteConfig::GetInstance().Init(
        R"({"tag":"saved","data":{"keys":["endgame_coin","ad_interval"],"values":["7","60"]}})");
    ASSERT_TRUE(
        RemoteConfigFile::Load(Write("c.json", R"({"data":{"keys":["endgame_coin"],"values":["9"]}})")));
    // The file turns endgame_coin from 7 into 9 but leaves out ad_interval, whose 60 from the
    // earlier Init survives: keys are merged one by one. The tag is not, for a file without one
    // leaves NO_TAG instead of "saved".
    EXPECT_EQ(PangolinConnection::GetEndGameCoin(), 9);
    EXPECT_EQ(PangolinConnection::GetAdInterval(), 60);
    EXPECT_EQ(pangolin::RemoteConfig::GetInstance().userTag, "NO_TAG");
}

TEST_F(RemoteConfigFileTest, ABadFileIsNamedInOneErrorAndChangesNothing) {
    struct Case {
        const char* name;
        const char* text;  // null: the file does not exist
        const char* why;
    };
    const Case cases[] = {
        {"missing.json", nullptr, "does not exist"},
        {"truncated.json", R"({"tag": "t", "data": {"keys": ["endgame_coin"], "values": ["9"])",
         "not valid JSON"},
        {"empty.json", "", "not valid JSON"},
        {"list.json", R"(["endgame_coin", "9"])", "must be a JSON object"},
        {"nodata.json", R"({"tag": "t"})", "needs a \"data\" object"},
        {"flat.json", R"({"endgame_coin": "9"})", "needs a \"data\" object"},
        {"keysobject.json", R"({"data": {"keys": {"endgame_coin": "9"}, "values": []}})",
         "\"data.keys\" must be a list"},
        {"novalues.json", R"({"data": {"keys": ["endgame_coin"]}})", "\"data.values\" must be a list"},
        {"uneven.json", R"({"data": {"keys": ["endgame_coin", "ad_interval"], "values": ["9"]}})",
         "has 2 keys but 1 values"},
        {"number.json", R"({"data": {"keys": ["endgame_coin"], "values": [9]}})",
         "value of \"endgame_coin\" must be a text"},
        {"nullkey.json", R"({"data": {"keys": [null], "values": ["9"]}})", "key 0 must be a non-empty text"},
        {"tag.json", R"({"tag": 3, "data": {"keys": [], "values": []}})", "\"tag\" must be a text"},
    };
    for (const Case& c : cases) {
        // A cleared configuration and a fresh log capture in each round make the checks below
        // speak for this case alone.
        pangolin::RemoteConfig::GetInstance().Clear();
        tu::LogCapture caseLog;
        // An empty text is not a null pointer, so empty.json is created with no bytes, while
        // missing.json is never written.
        std::filesystem::path file = c.text ? Write(c.name, c.text) : dir / c.name;
        EXPECT_FALSE(RemoteConfigFile::Load(file)) << c.name;
        EXPECT_EQ(caseLog.Count(file.string()), 1u) << c.name << ": one error naming the file";
        EXPECT_TRUE(caseLog.Contains(c.why)) << c.name << " should say: " << c.why;
        EXPECT_TRUE(caseLog.Contains("built-in defaults")) << c.name;
        EXPECT_TRUE(pangolin::RemoteConfig::GetInstance().variables.empty()) << c.name;
        // A cleared configuration holds NOT_TAGGED; NO_TAG, seen after applying a file without a
        // tag, would show that the bad file had got through.
        EXPECT_EQ(pangolin::RemoteConfig::GetInstance().userTag, "NOT_TAGGED") << c.name;
        EXPECT_EQ(PangolinConnection::GetEndGameCoin(), 5) << c.name;
    }
}

TEST_F(RemoteConfigFileTest, FoldersAndOversizedFilesAreRefusedUnread) {
    std::filesystem::create_directories(dir / "folder.json");
    EXPECT_FALSE(RemoteConfigFile::Read(dir / "folder.json").ok);
    // The filler alone is kMaxBytes long, so the JSON around it pushes the file over the limit.
    // The text is otherwise well-formed, which leaves its size as the reason for refusal.
    std::string big =
        R"({"data":{"keys":["k"],"values":[")" + std::string(RemoteConfigFile::kMaxBytes, 'x') + "\"]}}";
    RemoteConfigFile::Result r = RemoteConfigFile::Read(Write("big.json", big));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("larger than"), std::string::npos);
}

TEST_F(RemoteConfigFileTest, ReadChecksWithoutApplying) {
    RemoteConfigFile::Result r = RemoteConfigFile::Read(
        Write("c.json", R"({"tag":"x","data":{"keys":["ad_interval"],"values":["45"]}})"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.keys, 1u);
    EXPECT_EQ(r.tag, "x");
    // Still the default of 30 after a successful Read; the 45 arrives once configResponse goes
    // through Init.
    EXPECT_EQ(PangolinConnection::GetAdInterval(), 30);
    pangolin::RemoteConfig::GetInstance().Init(r.configResponse);
    EXPECT_EQ(PangolinConnection::GetAdInterval(), 45);
}

}  // namespace
