// The queue file and its journal: what replaying gives, what survives a torn append or a compaction
// cut short, and the offline queue's cap.
#include <unistd.h>

#include <fstream>

#include "analytics/Pangolin.h"
#include "analytics/QueueJournal.h"
#include "analytics/tests/CoreFixture.h"
#include "platform/fs/Files.h"

namespace pangolin::testing {
namespace {

using nlohmann::json;

// Keeps the order of the requests, so a comparison checks sequence as well as content; a record
// without a type gives an empty string.
std::vector<std::string> Types(const std::vector<PangolinRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(json::parse(r.data).value("type", ""));
    return out;
}

// Builds one journal addition: the letter A, a space, the request as JSON and a newline. The
// record is dumped separately first because "data" holds JSON text as a string, not a nested
// object.
std::string Line(std::uint64_t id, const std::string& type) {
    return "A " + json{{"url", "/v2/event"}, {"data", json{{"type", type}}.dump()}, {"id", id}}.dump() + "\n";
}

TEST(QueueJournalParse, ReplaysTheJournalOverTheQueueFile) {
    // Cutting two characters from the front and taking size minus 3 strips the "A " and the final
    // newline, leaving the bare JSON object. The queue file is thus one JSON document with a
    // request on each line.
    const std::string queue = "{\"queue\":[\n" + Line(1, "a").substr(2, Line(1, "a").size() - 3) + ",\n" +
                              Line(2, "b").substr(2, Line(2, "b").size() - 3) + "\n]}\n";
    // In "additions and removals" the file gives 1 and 2, the journal adds 3, removes 1, then adds
    // and removes 4, which leaves b and c. In the compaction case ids 1 and 2 are already in the
    // file, so adding them again must not double them, and "D 2" then leaves a.
    struct Case {
        const char* name;
        std::string queue, journal;
        std::vector<std::string> types;
        // Counts journal lines that could not be used. Removing an unknown id is valid and adds
        // nothing here, and a torn last line is told through the flag below instead.
        size_t skipped;
        bool torn;
    } cases[] = {
        {"queue file alone", queue, "", {"a", "b"}, 0, false},
        {"additions and removals",
         queue,
         Line(3, "c") + "D 1\n" + Line(4, "d") + "D 4\n",
         {"b", "c"},
         0,
         false},
        {"a torn last append never happened",
         queue,
         Line(3, "c") + Line(4, "d").substr(0, 20),
         {"a", "b", "c"},
         0,
         true},
        {"replayed over a compaction cut short",
         queue,
         Line(1, "a") + Line(2, "b") + "D 2\n",
         {"a"},
         0,
         false},
        {"removal of what is not there", queue, "D 99\n", {"a", "b"}, 0, false},
        {"garbage lines are counted",
         queue,
         "X 1\nD nope\nA {\"url\":3}\n" + Line(5, "e"),
         {"a", "b", "e"},
         3,
         false},
        {"an older client's one-line file",
         R"({"queue":[{"url":"/v2/event","data":"{\"type\":\"old\"}","tryCount":4}]})",
         "",
         {"old"},
         0,
         false},
        {"nothing at all", "", "", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueueJournal::Loaded l = QueueJournal::Parse(c.queue, c.journal);
        EXPECT_EQ(Types(l.requests), c.types);
        EXPECT_EQ(l.skipped, c.skipped);
        EXPECT_EQ(l.torn, c.torn);
        // Damage in the journal is no error of the queue file, and neither is an empty queue text.
        EXPECT_TRUE(l.queueError.empty());
        // The older client's record carries no id, so this also checks that parsing gives it a
        // nonzero one.
        std::set<std::uint64_t> ids;
        for (const auto& r : l.requests)
            EXPECT_TRUE(r.id != 0 && ids.insert(r.id).second) << "ids are unique";
    }
    // A queue file cut off in the middle is an error, unlike a journal cut off in its last line.
    EXPECT_FALSE(QueueJournal::Parse("{\"queue\": [{\"url\"", "").queueError.empty());
}

class QueueJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string,
        // and it holds the real directory name afterwards.
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "journal-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Only the path is set; no file exists until a test or the journal writes one.
        file = std::filesystem::path(pattern) / "QUEUE";
    }
    void TearDown() override { std::filesystem::remove_all(file.parent_path()); }
    // The 200 bytes of padding make size predictable enough to force compactions: 300 requests
    // carry at least 60,000 bytes, three times the 20,000 set as the minimum below.
    static PangolinRequest Request(std::uint64_t id, const std::string& type) {
        PangolinRequest r{"/v2/event", json{{"type", type}, {"pad", std::string(200, 'x')}}.dump(), 0, 0};
        r.id = id;
        return r;
    }
    std::filesystem::path file;
};

TEST_F(QueueJournalTest, WhatIsHandedOverIsReadBackInOrderAcrossCompactions) {
    QueueJournal::Options o;
    o.compactMinBytes = 20'000;  // a compaction every few dozen requests
    std::vector<std::string> expected;
    {
        // The inner scope ends this journal before a second one opens the same path, so what is
        // read back can only come from disk.
        QueueJournal j(file, o);
        EXPECT_TRUE(j.WaitLoaded().requests.empty());
        for (std::uint64_t i = 1; i <= 300; ++i) {
            j.Add(Request(i, "r" + std::to_string(i)));
            // Removes 2 when i is 3, 5 when i is 6, and so on up to 299, so removals are mixed
            // with additions and fall on both sides of compactions.
            if (i % 3 == 0) j.Remove(i - 1);  // delivered
            if (i % 50 == 0) ASSERT_TRUE(j.Flush(5));
        }
        ASSERT_TRUE(j.Flush(5));
        EXPECT_GT(j.Compactions(), 0u);
        EXPECT_TRUE(j.TakeProblems().empty());
    }
    // Leaves out the removed ids 2, 5, 8 up to 299, so 200 of the 300 are expected.
    for (std::uint64_t i = 1; i <= 300; ++i)
        if ((i + 1) % 3 != 0) expected.push_back("r" + std::to_string(i));
    QueueJournal again(file, o);
    QueueJournal::Loaded l = again.WaitLoaded();
    std::vector<std::string> types;
    for (const auto& r : l.requests) types.push_back(json::parse(r.data).value("type", ""));
    EXPECT_EQ(types, expected);
    // The queue file itself stays a queue file: the whole of it reads as one (after the compaction
    // that reading back ends with).
    ASSERT_TRUE(again.Flush(5));
    // Reads the file without its journal, so a removal still recorded only in the journal would
    // show up as a surplus request.
    auto whole = QueueData::FromJsonText(*tu::files::Read(file, 1 << 26));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->queue.size(), expected.size());
}

TEST_F(QueueJournalTest, AQueueFileThatIsNotAQueueIsSetAsideAndNamed) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the journal opens it.
    std::ofstream(file) << "\x89PNG";
    QueueJournal j(file, {});
    EXPECT_TRUE(j.WaitLoaded().requests.empty());
    auto problems = j.TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("queue file"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("kept as"), std::string::npos) << problems[0];
    // The damaged file was moved, not copied, so its name is free for a new queue file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

class QueueCapTest : public CoreFixture {};

// Past the cap the oldest go first; the client counts them and says so in one report.
TEST_F(QueueCapTest, TheOfflineQueueDropsItsOldestPastTheCapAndReportsHowMany) {
    // Each case sets the other limit to 1 << 30, out of reach, so only one cap can act. The byte
    // cap is 65,000.
    struct Case {
        const char* name;
        size_t maxReports, maxBytes;
    } cases[] = {{"by count", 50, 1 << 30}, {"by bytes", 1 << 30, 50 * 1300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Offline, no report leaves by delivery, so the cap alone can shrink the queue.
        auto s = Settings(/*online=*/false);
        s.maxQueuedReports = c.maxReports;
        s.maxQueuedBytes = c.maxBytes;
        MakeCore(s);
        core->Init(false, true);
        ASSERT_TRUE(Pump([&] { return core->StartupFinished() && core->QueueRestored(); }));
        QueueEvents(200, "old");
        Frame(0.1);
        EXPECT_LE(core->HeldCount(), c.maxReports);
        EXPECT_LE(core->HeldBytes(), c.maxBytes);
        // By count, 200 events against a cap of 50 mean at least 150 drops; the bound is looser
        // because the byte case depends on record size.
        EXPECT_GE(core->Stats().dropped, 100u);
        // The survivors are the newest ones.
        std::set<std::string> held;
        core->SaveQueues();
        auto q = tu::files::Read(profile / PangolinCore::kQueueFile, 1 << 26).value_or("");
        auto j = tu::files::Read(QueueJournal::JournalPath(profile / PangolinCore::kQueueFile), 1 << 26)
                     .value_or("");
        // The file and the journal must be parsed together, since a request may so far be in the
        // journal only.
        for (const auto& r : QueueJournal::Parse(q, j).requests)
            held.insert(json::parse(r.data).value("type", ""));
        EXPECT_TRUE(held.count("old199"));
        EXPECT_FALSE(held.count("old0"));
        // The set holds types, so the sizes agree only while each held request has a type of its
        // own, as the numbered events do.
        EXPECT_EQ(held.size(), core->HeldCount()) << "the file holds what memory holds";
        // One report of the drops, with their number.
        json report;
        // Searches everything ever queued. Without a match the report stays null and the object
        // check below fails.
        for (const auto& r : core->QueuedSince(0))
            if (json::parse(r.data).value("type", "") == "queue_dropped") report = json::parse(r.data);
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["key_int1"], "dropped");
        EXPECT_GE(report["value_int1"].get<int>(), 100);
    }
}

// Failures that find the retry list full wait behind it; the same cap bounds them.
TEST_F(QueueCapTest, TheWaitBehindAFullRetryListIsBoundedByTheSameCap) {
    auto s = Settings();
    // With the retry list full at 100, this leaves room for 30 more behind it, so 400 events must
    // overflow.
    s.maxQueuedReports = 130;
    MakeCore(s);
    core->Init(false, true);
    ASSERT_TRUE(Pump([&] { return core->StartupFinished() && core->QueueRestored(); }));
    server->Down();
    QueueEvents(400);
    // Sending starts on a later frame when the client is still getting ready, so "nothing in flight"
    // alone can hold before the first try: wait for the retry list to fill as well.
    ASSERT_TRUE(Pump(
        [&] {
            return core->FailedCount() == PangolinCore::MAX_FAILED_COUNT && core->InFlightCount() == 0 &&
                   http->Pending() == 0;
        },
        20))
        << "failed " << core->FailedCount() << ", parked " << core->ParkedCount() << ", new "
        << core->NewCount();
    // A tenth of a second is far below the two-second first retry pause, so the failed requests
    // stay in their list for the counts below.
    Frame(0.1);
    EXPECT_EQ(core->FailedCount(), PangolinCore::MAX_FAILED_COUNT);
    // Nothing is in flight at this point, so these three lists together are what the cap has to
    // bound.
    EXPECT_LE(core->FailedCount() + core->ParkedCount() + core->NewCount(), 130u);
    EXPECT_GT(core->Stats().dropped, 0u);
}

}  // namespace
}  // namespace pangolin::testing
