/*
 * Checks the tracking answer against real files in a temporary folder. One test follows an answer
 * from the request through storage to a second object that reads it back; the other plants
 * unusable files and expects a fresh question. Both drive the public calls only, with Answer
 * standing in for the player's tap.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/Files.h"
#include "platform/tracking/TrackingAuthorization.h"

namespace {

using tu::tracking::TrackingAuthorization;
using tu::tracking::TrackingStatus;

class Tracking : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so the tests of this fixture do not share files.
        dir = std::filesystem::temp_directory_path() /
              (std::string("tu_tracking_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// The dialog shows once for any number of requests made while it is up; the answer is kept across a
// restart, and later requests get it at once without a dialog.
TEST_F(Tracking, AskedOnceAnswerKeptAcrossRestart) {
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        // The second pass must not find the answer stored by the first, or its requests would be
        // answered without a prompt.
        std::filesystem::remove_all(dir);
        const TrackingStatus expected = allow ? TrackingStatus::Authorized : TrackingStatus::Denied;
        std::vector<TrackingStatus> heard, answers;
        {
            TrackingAuthorization t;
            t.Open(dir);
            t.AddListener([&](TrackingStatus s) { heard.push_back(s); });
            EXPECT_EQ(t.Status(), TrackingStatus::NotDetermined);
            t.RequestAuthorization([&](TrackingStatus s) { answers.push_back(s); });
            t.RequestAuthorization([&](TrackingStatus s) { answers.push_back(s); });
            EXPECT_TRUE(t.Prompting());
            EXPECT_TRUE(answers.empty()) << "nothing is decided before the player answers";
            t.Answer(allow);
            EXPECT_FALSE(t.Prompting());
            EXPECT_EQ(answers, (std::vector<TrackingStatus>{expected, expected}));
            EXPECT_EQ(heard, std::vector<TrackingStatus>{expected}) << "one change, one notice";
            // The queue is empty by now, so Answer returns before it touches the status or the
            // file.
            t.Answer(!allow);  // a stray second tap changes nothing
            EXPECT_EQ(t.Status(), expected);
        }
        // A new object on the same folder plays the restart: it shares no memory with the first,
        // so its status can only come from the file.
        TrackingAuthorization restarted;
        restarted.Open(dir);
        EXPECT_EQ(restarted.Status(), expected);
        answers.clear();
        restarted.RequestAuthorization([&](TrackingStatus s) { answers.push_back(s); });
        EXPECT_FALSE(restarted.Prompting()) << "a decided answer is never asked again";
        EXPECT_EQ(answers, std::vector<TrackingStatus>{expected});
    }
}

// A stored file the stand-in cannot use is kept aside for a human and the player is asked again.
TEST_F(Tracking, UnusableFilesMeanAskAgain) {
    // The cases fail at different checks: "{" does not parse, "[]" is no object, 3 is no string
    // and "Maybe" is no known name.
    const char* bad[] = {"", "{", "[]", "{\"status\": 3}", "{\"status\": \"Maybe\"}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        { std::ofstream(dir / "tracking.json") << text; }
        TrackingAuthorization t;
        t.Open(dir);
        EXPECT_EQ(t.Status(), TrackingStatus::NotDetermined);
        EXPECT_FALSE(std::filesystem::exists(dir / "tracking.json"));
        // Counts names that begin with the prefix, as rfind from position 0 can match only there.
        // Exactly one shows that the bad file was renamed, not deleted.
        size_t kept = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            kept += e.path().filename().string().rfind("tracking.json.corrupt", 0) == 0;
        EXPECT_EQ(kept, 1u);
        // A null callback still queues a request; without one the answer below would be ignored.
        t.RequestAuthorization(nullptr);
        t.Answer(true);
        EXPECT_EQ(tu::files::Read(dir / "tracking.json", 4096).value_or(""), "{\"status\":\"Authorized\"}");
    }
}

}  // namespace
