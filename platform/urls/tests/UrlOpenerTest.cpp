/*
 * Tests link opening at two levels. The first tests put a Recorder in place of the launcher and
 * compare what would be run, starting no process. The UrlOpenerSpawn tests really fork: they start
 * a probe program that writes its arguments and open files to a report in a temporary folder, or
 * programs that cannot start. LogCapture collects the log lines, so refusals and failures can be
 * checked by their text.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/fs/Files.h"
#include "platform/log/Log.h"
#include "platform/urls/UrlOpener.h"

namespace tu {
namespace {
using namespace std::string_literals;

// Keeps the argv of each launch and answers with `result`, so a test can also play a launcher that
// fails.
struct Recorder {
    std::vector<std::vector<std::string>> runs;
    bool result = true;
    UrlOpener::Launcher Launcher() {
        // The function holds a pointer to this Recorder, so the Recorder has to outlive the
        // opener. The tests declare it first for that reason.
        return [this](const std::vector<std::string>& argv) {
            runs.push_back(argv);
            return result;
        };
    }
};

TEST(UrlOpener, OpensOnlyWellFormedWebAndStoreLinks) {
    struct Case {
        std::string url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://example.com", true},
        {"http://example.com/path?q=1&r=a%20b#top", true},
        {"market://details?id=com.taviro.twistup3d", true},
        {"HTTPS://Example.COM/", true},
        {"https://user@host:8080/x", true},
        {"https://[::1]:8080/", true},
        // Shell syntax is harmless without a shell; it must arrive untouched.
        {"https://example.com/a;b&c=$(reboot)'x'*", true},
        {"https://e.com/" + std::string(UrlOpener::kMaxLength - 14, 'a'), true},
        {"https://e.com/" + std::string(UrlOpener::kMaxLength - 13, 'a'), false},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com", false},
        {"intent://example.com", false},
        {"example.com", false},
        {"https//example.com", false},
        {"https:/example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user@/path", false},
        {"https://:443/", false},
        {" https://example.com", false},
        {"-https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\tx", false},
        {"https://example.com/x\n--help", false},
        {"https://example.com/\0x"s, false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\x1b[2J", false},
        {"https://example.com/caf\xc3\xa9", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/`id`", false},
        {"https://example.com\\@evil.com", false},
        {"https://example.com/{x}|y", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "url \"" << c.url << "\" (" << c.url.size() << " bytes)");
        Recorder rec;
        // A new capture for each case, so the count of one refusal below belongs to this link
        // only.
        LogCapture log;
        UrlOpener opener(rec.Launcher());
        EXPECT_EQ(opener.Open(c.url), c.allowed);
        // Called without `why`, which also covers the null default.
        EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed);
        if (c.allowed) {
            // Stops here if nothing ran, because the next line reads runs[0].
            ASSERT_EQ(rec.runs.size(), 1u);
            EXPECT_EQ(rec.runs[0], (std::vector<std::string>{"xdg-open", c.url})) << "one argument, verbatim";
        } else {
            EXPECT_TRUE(rec.runs.empty());
            EXPECT_EQ(log.Count("Refused to open link"), 1u);
            // Refused links with a newline, an escape or UTF-8 bytes must reach the log with those
            // bytes replaced.
            for (const auto& line : log.Lines())
                for (char ch : line.text)
                    EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "raw control bytes in the log";
        }
    }
}

// The link itself is good and the launcher is called once; its false must come back as Open's
// result.
TEST(UrlOpener, ReportsALauncherThatFailed) {
    LogCapture log;
    Recorder rec;
    rec.result = false;
    UrlOpener opener(rec.Launcher());
    EXPECT_FALSE(opener.Open("https://example.com"));
    EXPECT_EQ(rec.runs.size(), 1u);
}

class UrlOpenerSpawn : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "urls-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string, and `pattern` holds
        // the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The started program inherits the environment, and that is how the probe learns where to
        // write.
        out = dir / "argv.txt";
        ::setenv("TU_ARGV_PROBE_OUT", out.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TU_ARGV_PROBE_OUT");
        std::filesystem::remove_all(dir);
    }
    // The program runs detached, so its report arrives a little after Open returns.
    std::string WaitForReport() const {
        // Waits at most 500 × 10 ms, about five seconds. The probe renames its finished file into
        // place, so a file that exists is complete.
        for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // After a timeout there is nothing to read, and the empty text fails the comparison in the
        // test.
        return files::Read(out, 1 << 26).value_or("");
    }
    // ECHILD means this process has no children at all. A child still running would give 0, and a
    // zombie would give its pid.
    static bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

    std::filesystem::path dir, out;
};

TEST_F(UrlOpenerSpawn, StartsTheProgramWithTheLinkAsOneArgumentAndNothingOfOurs) {
    LogCapture log;
    // A file the game forgot to mark close-on-exec must still not reach the browser.
    int leaked = ::open("/dev/null", O_RDONLY);
    // Without a valid descriptor the test could not show that open files are kept from the
    // program.
    ASSERT_GE(leaked, 0);
    const std::string url = "https://example.com/a;b&c=$(id)'x'*";
    UrlOpener opener(UrlOpener::SpawnDetached, TU_ARGV_PROBE);
    EXPECT_TRUE(opener.Open(url));
    EXPECT_TRUE(NoChildLeft());
    const std::string report = WaitForReport();
    ::close(leaked);
    // The whole report is compared, so one inherited descriptor would add an "fd:" line and fail
    // the test, as would a split argument.
    EXPECT_EQ(report, "arg:" + std::string(TU_ARGV_PROBE) + "\narg:" + url + "\nstdin:/dev/null\n");
}

TEST_F(UrlOpenerSpawn, RealForkOfAHarmlessProgramAndClearFailures) {
    LogCapture log;
    EXPECT_TRUE(UrlOpener(UrlOpener::SpawnDetached, "true").Open("https://example.com")) << "found on PATH";
    EXPECT_TRUE(NoChildLeft());
    // A name with a slash is tried as a path and the next one is searched for on PATH. Both fail
    // before any fork, with the same message.
    EXPECT_FALSE(UrlOpener(UrlOpener::SpawnDetached, "/nonexistent/xdg-open").Open("https://example.com"));
    EXPECT_FALSE(UrlOpener(UrlOpener::SpawnDetached, "no-such-opener-here").Open("https://example.com"));
    EXPECT_EQ(log.Count("is not installed"), 2u);
    // Runnable to stat() but refused by exec: the failure comes back from the child.
    const auto script = dir / "broken";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before it is run. Its interpreter does not exist, which makes exec fail with ENOENT.
    std::ofstream(script) << "#!/nonexistent/interpreter\n";
    // Without the execute bit the lookup would already refuse the script, and exec would never be
    // tried.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    EXPECT_FALSE(UrlOpener(UrlOpener::SpawnDetached, script.string()).Open("https://example.com"));
    // The text for ENOENT, so the errno has travelled through the pipe to the parent's log.
    EXPECT_TRUE(log.Contains("No such file"));
    EXPECT_TRUE(NoChildLeft());
}

}  // namespace
}  // namespace tu
