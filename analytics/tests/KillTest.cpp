// A process killed with SIGKILL, in the background or while playing: the next run delivers every report
// of the killed one, and sends nothing again that had been answered.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <set>

#include "analytics/tests/CoreFixture.h"

// POSIX leaves this declaration to the program; Spawn passes it on so that the child runs with the
// test's own environment.
extern char** environ;

namespace pangolin::testing {
namespace {

// Spawn starts the child with its standard output on a pipe and keeps the read end in mOut. The
// test blocks on that pipe, kills and reaps the child, then starts its own client on the same
// profile and counts what reached the server.
class KillTest : public CoreFixture {
protected:
    pid_t Spawn(int n, const char* mode) {
        int out[2];
        if (::pipe(out) != 0) return -1;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        // Named strings, because argv takes mutable char pointers that must stay valid until
        // posix_spawn returns. The order is the child's: profile, host, secret, count, mode.
        std::string profileArg = profile.string(), host = server->Url(), secret = kSecret,
                    count = std::to_string(n), modeArg = mode;
        char* argv[] = {const_cast<char*>(TWISTUP_KILL_CHILD),
                        profileArg.data(),
                        host.data(),
                        secret.data(),
                        count.data(),
                        modeArg.data(),
                        nullptr};
        pid_t pid = 0;
        int rc = posix_spawn(&pid, TWISTUP_KILL_CHILD, &fa, nullptr, argv, environ);
        // The parent's copy of the write end must be closed too: while it is open, the test's read
        // would never see end of file if the child died before saying ready.
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        mOut = out[0];
        return rc == 0 ? pid : -1;
    }
    // How often each "doomed_<i>" report of the killed run reached the service.
    std::map<std::string, size_t> DoomedCounts() const {
        std::map<std::string, size_t> seen;
        // The search resumes 8 characters on, past "type":" and inside the value, so it stops at
        // the value's closing quote. A report of type doomed_7 is counted under "type":"doomed_7
        // without that last quote.
        for (const auto& r : server->Accepted(PangolinCore::kEventPath))
            if (auto at = r.data.find("\"type\":\"doomed_"); at != std::string::npos)
                ++seen[r.data.substr(at, r.data.find('"', at + 8) - at)];
        return seen;
    }
    std::set<std::string> Doomed() const {
        std::set<std::string> out;
        for (const auto& [k, v] : DoomedCounts()) out.insert(k);
        return out;
    }
    int mOut = -1;
};

TEST_F(KillTest, EveryReportOfAKilledRunArrivesInTheNextRunAndNoAnsweredOneTwice) {
    struct Case {
        const char* mode;
        bool serverUp;  // during the killed run
        const char* what;
    } cases[] = {
        {"focus", true, "killed in the background right after focus loss"},
        {"foreground", false, "killed while playing, with the service down"},
        {"answered", true, "killed in the background after the answers came"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const int n = 1000;
        if (!c.serverUp) server->Down();
        pid_t pid = Spawn(n, c.mode);
        ASSERT_GT(pid, 0);
        char buf[16] = {};
        ssize_t got = ::read(mOut, buf, sizeof buf - 1);  // blocks until the child says when
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(mOut);
        // Checked only after the kill and the wait, so a failure here leaves no child running.
        ASSERT_GT(got, 0);
        ASSERT_EQ(std::string(buf), "ready\n");
        ASSERT_TRUE(WIFSIGNALED(status));
        if (!c.serverUp) ASSERT_TRUE(server->Up());
        // Taken before the next client starts, so it holds only what the killed run delivered
        // itself.
        std::set<std::string> before = Doomed();

        // The next run: same profile, same host, and a wall clock that agrees with the child's.
        clock.wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
        StartReady();
        ASSERT_TRUE(Pump([&] { return Doomed().size() >= size_t(n); }, 10, 0.5))
            << Doomed().size() << " of the killed run's reports arrived";
        ASSERT_TRUE(Settle());
        // Two more seconds on the clock let a late resend go out before the counts are read.
        Frame(2);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Doomed().size(), size_t(n));
        size_t twice = 0;
        for (const auto& [type, times] : DoomedCounts()) twice += times > 1;
        // Only this mode waited for its answers before the kill. In "focus" a report may have
        // arrived while the saved file still lists it, so repeats are printed, not failed.
        if (std::string(c.mode) == "answered") {
            EXPECT_EQ(before.size(), size_t(n)) << "the killed run had every answer";
            EXPECT_EQ(twice, 0u) << "the next start sent again what had been answered";
        }
        EXPECT_EQ(server->BadSignatures(), 0u);
        std::printf(
            "[figures] %-10s queued %d delivered before the kill %zu, all delivered %zu, sent twice %zu\n",
            c.mode, n, before.size(), Doomed().size(), twice);
    }
}

}  // namespace
}  // namespace pangolin::testing
