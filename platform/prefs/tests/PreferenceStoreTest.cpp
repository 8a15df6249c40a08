/*
 * Exercises PreferenceStore through its public calls, first in memory only and then against real
 * files in a temporary folder. The typical path is to set values, end a frame, let the writer
 * finish or the store close, and then look at the folder or open a second store on it. Because
 * writing happens on another thread, a check on the file is meaningful only after WaitIdle, Flush
 * or destruction of the store. Log output is part of what is tested, so a capture's place in a
 * scope decides which messages are counted. The last test needs POSIX processes and signals.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/fs/Files.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"

namespace tu {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

// Gives each test a new, empty folder of its own, so files left by one cannot influence another.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, which is why the pattern is a mutable
        // string; afterwards it holds the name of the folder that was created.
        std::string pattern = (fs::path(::testing::TempDir()) / "prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    // remove_all deletes a symbolic link itself and does not follow it, so a link to a device
    // placed here by a test is harmless.
    void TearDown() override { fs::remove_all(dir); }

    fs::path File() const { return dir / PreferenceStore::kFileName; }
    // The temporary stream closes at the end of the statement, so the text is complete on disk
    // before a store opens it. Binary mode keeps the bytes as given.
    void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
    // Looks only at names directly inside the folder, not at the path leading to it. The folder
    // must exist, or the iterator throws.
    std::vector<fs::path> FilesWith(std::string_view fragment) const {
        std::vector<fs::path> found;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(fragment) != std::string::npos) found.push_back(e.path());
        return found;
    }

    fs::path dir;
};

TEST(PreferenceStoreMemory, EachKeyHoldsOneTypeAndOtherTypesReadAsDefault) {
    LogCapture log;
    PreferenceStore s;
    EXPECT_FALSE(s.IsPersistent());
    EXPECT_EQ(s.GetInt("ChallengeBestValue40", 2147483647), 2147483647);
    EXPECT_EQ(s.GetString("LANGUAGE", "en"), "en");
    EXPECT_FALSE(s.HasKey("COIN"));

    s.SetFloat("COIN", 250.0f);
    s.SetInt("SOUND", 0);
    s.SetString("LANGUAGE", "tr");
    EXPECT_EQ(s.GetFloat("COIN"), 250.0f);
    EXPECT_EQ(s.GetInt("SOUND", 1), 0);
    EXPECT_EQ(s.GetString("LANGUAGE", "en"), "tr");

    // A reader with the wrong type gets its own default, and the log hears about it once per key.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(s.GetInt("COIN", -1), -1);
        EXPECT_EQ(s.GetString("SOUND", "none"), "none");
        EXPECT_EQ(s.GetFloat("LANGUAGE", 9.0f), 9.0f);
    }
    // Nine wrong-type reads were made, three for each of three keys, and they add up to one
    // warning per key.
    EXPECT_EQ(log.Count("another type"), 3u);
    EXPECT_EQ(s.GetFloat("COIN"), 250.0f) << "a wrong-type read must not change the value";

    // Setting with another type replaces the key.
    s.SetInt("COIN", 3);
    EXPECT_EQ(s.GetInt("COIN"), 3);
    EXPECT_EQ(s.GetFloat("COIN", -1.0f), -1.0f);

    s.SetFloat("COIN", std::numeric_limits<float>::quiet_NaN());
    s.SetFloat("COIN", std::numeric_limits<float>::infinity());
    // A refused float must leave the key entirely alone: neither its value 3 nor its int type may
    // be replaced.
    EXPECT_EQ(s.GetInt("COIN"), 3) << "non-finite floats are refused";
    EXPECT_EQ(log.Count("non-finite"), 2u);

    s.DeleteKey("COIN");
    s.DeleteKey("never-set");
    EXPECT_FALSE(s.HasKey("COIN"));
    EXPECT_TRUE(s.HasKey("SOUND"));
    s.DeleteAll();
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_TRUE(s.Flush());
}

TEST_F(PreferenceStoreTest, ValuesAndTypesSurviveReopen) {
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"LastLevel", 41},
        {"min", std::numeric_limits<int32_t>::min()},
        {"ChallengeBestValue10", std::numeric_limits<int32_t>::max()},
        {"0ClaimDayKey", -1}};
    // Values that a careless text form would spoil: 2.0 could come back as an int, -0.0 could lose
    // its sign, and the largest and smallest magnitudes could overflow or vanish.
    const std::vector<std::pair<std::string, float>> floats = {
        {"COIN", 1234567.0f}, {"tenth", 0.1f},       {"negzero", -0.0f},
        {"max", FLT_MAX},     {"lowest", -FLT_MAX},  {"tiny", std::numeric_limits<float>::denorm_min()},
        {"whole", 2.0f},      {"third", 1.0f / 3.0f}};
    // The JSON-looking text must come back as plain text. The string with a zero byte is built
    // with an explicit length of 3, since the literal alone would end at "a". An empty key and an
    // empty value are both legal.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"ROPE_LIST", R"({"ropeList":[0,12]})"},
        {"DailyRewardClaimKey", "Wednesday, 23 December 2026"},
        {"unicode", "日本語 çğış"},
        {"escapes", "quote\" back\\ tab\t nl\n"},
        {"nul", std::string("a\0b", 3)},
        {"", "empty key"},
        {"empty", ""}};
    {
        PreferenceStore s(dir);
        for (auto& [k, v] : ints) s.SetInt(k, v);
        for (auto& [k, v] : floats) s.SetFloat(k, v);
        for (auto& [k, v] : strings) s.SetString(k, v);
        s.SetInt("deleted", 5);
        s.EndFrame();
        // The snapshot handed over by EndFrame still contains this key, so only the write made
        // when the store closes can remove it from the file.
        s.DeleteKey("deleted");
    }  // quitting writes the last change
    // Created after the first store has closed, so that only messages from reopening count.
    LogCapture log;
    PreferenceStore s(dir);
    // The streamed part is evaluated only when the check fails, and then there is a line, so
    // front() is not called on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    EXPECT_EQ(s.Size(), ints.size() + floats.size() + strings.size());
    EXPECT_FALSE(s.HasKey("deleted"));
    for (auto& [k, v] : ints) {
        EXPECT_EQ(s.GetInt(k, 7), v) << k;
        // 7 is not among the stored values, so getting it back shows that the default was used and
        // the key kept its own type.
        EXPECT_EQ(s.GetFloat(k, 7.0f), 7.0f) << k << " came back as a float";
    }
    for (auto& [k, v] : floats) {
        // Compares bits, because -0.0f == 0.0f would hide a lost sign. The array gives the
        // returned float an address that lasts until the end of the expression.
        EXPECT_EQ(std::memcmp(&v, std::array{s.GetFloat(k, 7.0f)}.data(), sizeof v), 0) << k;
        EXPECT_EQ(s.GetInt(k, 7), 7) << k << " came back as an int";
    }
    for (auto& [k, v] : strings) EXPECT_EQ(s.GetString(k, "?"), v) << k;
    EXPECT_NE(fs::file_size(File()), 0u);
    // 0.1f printed with nine digits is 0.100000001, which contains the text searched for; the
    // shortest form that reads back as the same float is 0.1.
    EXPECT_EQ(s.Serialize().find("0.10000000"), std::string::npos) << "floats are written in short form";
}

TEST_F(PreferenceStoreTest, WritesOnceAFrameAndOnlyWhenSomethingChanged) {
    PreferenceStore s(dir);
    s.EndFrame();
    EXPECT_FALSE(fs::exists(File())) << "nothing changed, nothing written";

    for (int i = 0; i < 100; ++i) s.SetInt("key" + std::to_string(i), i);
    EXPECT_FALSE(fs::exists(File())) << "sets stay in memory until the frame ends";
    s.EndFrame();
    s.WaitIdle();  // the writer thread has it
    ASSERT_TRUE(fs::exists(File()));
    EXPECT_FALSE(s.HasUnsavedChanges());

    // Remove the file behind the store's back: it only comes back when a value really changes.
    fs::remove(File());
    // key5 already holds 5 from the loop above, so this set is not a change and must not cause a
    // write.
    s.SetInt("key5", 5);
    s.DeleteKey("absent");
    s.EndFrame();
    s.WaitIdle();
    EXPECT_FALSE(fs::exists(File()));
    s.SetInt("key5", 6);
    s.EndFrame();
    s.WaitIdle();
    EXPECT_TRUE(fs::exists(File()));

    s.DeleteAll();
    s.EndFrame();
    s.WaitIdle();
    // A second store reads the file while the first is still open. Had the erasure not been saved,
    // it would find the 100 keys written earlier.
    EXPECT_EQ(PreferenceStore(dir).Size(), 0u) << "erasing everything is saved too";
}

TEST_F(PreferenceStoreTest, BadFilesAreSetAsideAndWhatIsReadableIsKept) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> kept;  // keys that must survive
    };
    // Order matters, as the end of the test picks the wrong-types case by index 4. That case keeps
    // 3 of its 13 entries: 4294967296 and -2147483649 lie outside int32_t and 1e300 outside float,
    // while a whole 300 is a valid float. The s suffix on the first text keeps its leading zero
    // byte, which would otherwise end the string at once.
    const std::vector<Case> cases = {
        {"garbage", "\x00\xff\x13 not json at all"s, {}},
        {"empty file", "", {}},
        {"truncated", R"({"format":1,"ints":{"LastLevel":12,"SOUND":)", {}},
        {"not an object", "[1,2,3]", {}},
        {"wrong types",
         R"({"format":1,
             "ints":{"LastLevel":12,"half":1.5,"text":"7","huge":4294967296,"neg":-2147483649,"flag":true},
             "floats":{"COIN":300,"nope":"1.0","big":1e300,"null":null},
             "strings":{"LANGUAGE":"de","number":5,"list":[0,12]}})",
         {"LastLevel", "COIN", "LANGUAGE"}},
        {"section of the wrong kind",
         R"({"format":1,"ints":[1,2],"strings":{"LANGUAGE":"de"}})",
         {"LANGUAGE"}},
        {"same key twice",
         R"({"format":1,"ints":{"LastLevel":3},"strings":{"LastLevel":"3"}})",
         {"LastLevel"}},
        {"unknown member", R"({"format":1,"extra":{},"ints":{"LastLevel":3}})", {"LastLevel"}},
        {"newer format", R"({"format":2,"ints":{"LastLevel":3}})", {"LastLevel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case set aside, so that exactly one such file can be expected
        // below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteFile(c.text);
        {
            LogCapture log;
            PreferenceStore s(dir);
            // One message per file, however many entries in it are bad.
            EXPECT_EQ(log.Count("Preferences file"), 1u);
            EXPECT_EQ(s.Size(), c.kept.size());
            for (const std::string& k : c.kept) EXPECT_TRUE(s.HasKey(k)) << k;

            auto aside = FilesWith(".corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(files::Read(aside[0], 1 << 26), c.text) << "the original is kept byte for byte";
            EXPECT_EQ(s.HasUnsavedChanges(), !c.kept.empty()) << "a salvaged store rewrites a clean file";
            s.EndFrame();
        }
        LogCapture log;
        // Where nothing was salvaged, no new file was written and this store starts from a missing
        // file, which must be just as quiet.
        PreferenceStore again(dir);
        EXPECT_TRUE(log.Lines().empty()) << "the rewritten file loads cleanly";
        EXPECT_EQ(again.Size(), c.kept.size());
    }
    // The salvaged values keep their types.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(cases[4].text);
    LogCapture log;
    PreferenceStore s(dir);
    EXPECT_EQ(s.GetInt("LastLevel"), 12);
    EXPECT_EQ(s.GetFloat("COIN"), 300.0f);
    EXPECT_EQ(s.GetString("LANGUAGE"), "de");
}

// A save this run cannot read is not a corrupt save: it may be perfectly good (another user's
// permissions, a device or FIFO put in its place, a surprise in size). It is left exactly where and as
// it is, and the run plays in memory without ever writing over it.
TEST_F(PreferenceStoreTest, AnUnreadableSaveIsLeftUntouchedAndTheRunPlaysInMemory) {
    struct Case {
        const char* name;
        // Runs in an empty folder and puts the obstacle at the save's own path; why is the part of
        // the log message that must explain the refusal.
        std::function<void(const fs::path&)> make;
        const char* why;
    } cases[] = {
        {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "is not a regular file"},
        {"device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "is not a regular file"},
        {"folder", [](const fs::path& f) { fs::create_directories(f / "x"); }, "is not a regular file"},
        {"over the cap",
         [](const fs::path& f) {
             // The content is well-formed and the padding alone equals the cap, so the few bytes
             // around it push the file over and size is the only reason to refuse it.
             std::ofstream out(f, std::ios::binary);
             out << R"({"format":1,"ints":{"LastLevel":7},"strings":{"pad":")";
             out << std::string(PreferenceStore::kMaxFileBytes, 'x') << "\"}}";
         },
         "is larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(File());
        // symlink_status describes the link and not its target; otherwise a link replaced by
        // something else could go unnoticed.
        auto before = fs::symlink_status(File()).type();
        // Only a regular file has a size worth comparing; 0 marks the other cases and skips the
        // size check at the end.
        auto size = fs::is_regular_file(fs::symlink_status(File())) ? fs::file_size(File()) : 0;
        {
            LogCapture log;
            PreferenceStore s(dir);
            EXPECT_EQ(log.Count("leaves the file untouched"), 1u);
            EXPECT_TRUE(log.Contains(c.why));
            EXPECT_EQ(s.Size(), 0u);
            s.SetInt("LastLevel", 3);
            s.EndFrame();
            EXPECT_EQ(s.GetInt("LastLevel"), 3) << "play goes on in memory";
            EXPECT_FALSE(s.Flush());
        }
        // Checked after the store is gone, because its destructor flushes too and must also leave
        // the file alone.
        EXPECT_EQ(fs::symlink_status(File()).type(), before);
        if (size) EXPECT_EQ(fs::file_size(File()), size);
        EXPECT_TRUE(FilesWith(".corrupt-").empty()) << "nothing was moved aside";
        EXPECT_TRUE(FilesWith(".tmp").empty()) << "nothing was written";
    }
}

TEST_F(PreferenceStoreTest, UnwritableFolderLogsOnceKeepsPlayingAndRecovers) {
    // A regular file where a folder should be: cannot be written even by root.
    const fs::path blocker = dir / "blocker";
    std::ofstream(blocker) << "x";
    LogCapture log;
    {
        PreferenceStore s(blocker / "profile");
        s.SetInt("LastLevel", 1);
        for (int frame = 0; frame < 3 * PreferenceStore::kRetryFrames; ++frame) {
            s.SetInt("LastLevel", frame);  // a change every frame must still not flood the log
            s.EndFrame();
            s.WaitIdle();  // each frame's write has come back before the next frame, as on a slow disk
        }
        // Flush makes its own attempt before the log is counted, so its failure must not add a
        // second line.
        EXPECT_FALSE(s.Flush());
        EXPECT_EQ(s.GetInt("LastLevel"), 3 * PreferenceStore::kRetryFrames - 1) << "play goes on in memory";
        EXPECT_EQ(log.Count("Cannot save preferences"), 1u);
        EXPECT_EQ(log.Lines().size(), 1u);

        // The folder becomes writable; a later frame saves without being asked twice.
        fs::remove(blocker);
        // No value is set here: the change left from the failed writes must still be pending. The
        // bound exceeds kRetryFrames, so the retry countdown can run out within the loop.
        for (int frame = 0; frame <= PreferenceStore::kRetryFrames + 1 && s.HasUnsavedChanges(); ++frame) {
            s.EndFrame();
            s.WaitIdle();
        }
        EXPECT_FALSE(s.HasUnsavedChanges());
        s.EndFrame();  // the frame after the write hears how it went
        EXPECT_TRUE(log.Contains("saved again"));
    }
    // Nothing in the test creates these folders once the blocker is removed, so finding 1799 here
    // also shows that the store made them itself.
    EXPECT_EQ(PreferenceStore(blocker / "profile").GetInt("LastLevel"),
              3 * PreferenceStore::kRetryFrames - 1);
    EXPECT_EQ(log.Count("Cannot save preferences"), 1u);
}

// A player's phone dies in the middle of a save: whatever moment the process is killed, the file on disk
// must load cleanly and hold one whole frame's values, never half of two.
TEST_F(PreferenceStoreTest, KilledWhileWritingNeverLeavesABadFile) {
    constexpr int kRounds = 24;
    int lastSeen = -1;
    for (int round = 0; round < kRounds; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The store is opened after the fork because fork copies only the calling thread; a
            // writer thread started in the parent would not exist in the child.
            PreferenceStore s(dir);
            // Continues from the number on disk, or from 0 in an empty folder. The loop has no
            // exit, so the child ends only by being killed and does not run on into the parent's
            // checks.
            for (int i = s.GetInt("n", -1) + 1;; ++i) {
                s.SetInt("n", i);
                // Every value in a frame is derived from i, so a mix of two frames would show. For
                // i = 7 the file must hold n 7, s "7", f 3.5 and pads made of the letter h.
                s.SetString("s", std::to_string(i));
                s.SetFloat("f", float(i) * 0.5f);
                for (int k = 0; k < 40; ++k)
                    s.SetString("pad" + std::to_string(k), std::string(40, char('a' + i % 26)));
                s.EndFrame();
            }
        }
        ::usleep(useconds_t(300 + (round * 733) % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that it cannot still be writing when the parent
        // opens the folder.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        PreferenceStore s(dir);
        ASSERT_TRUE(log.Lines().empty()) << "round " << round << ": " << log.Lines().front().text;
        // The defaults describe a frame numbered -1, whose string is "-1" and float -0.5, so the
        // same checks hold when the child was killed before its first write.
        const int n = s.GetInt("n", -1);
        ASSERT_EQ(s.GetString("s", "-1"), std::to_string(n)) << "round " << round;
        ASSERT_EQ(s.GetFloat("f", -0.5f), float(n) * 0.5f);
        if (n >= 0) {
            ASSERT_EQ(s.GetString("pad39"), std::string(40, char('a' + n % 26)));
        }
        // An equal number is allowed, as a child may die before saving anything new; a smaller one
        // would mean that a saved frame was lost.
        ASSERT_GE(n, lastSeen);
        lastSeen = n;
        EXPECT_TRUE(FilesWith(".tmp").empty()) << "a dead writer's temporary file is cleared on open";
    }
    // Without this the test would also pass if no child had ever saved a file.
    EXPECT_GT(lastSeen, 0) << "the children never got a write through";
}

}  // namespace
}  // namespace tu
