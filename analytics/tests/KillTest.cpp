// A process killed with SIGKILL right after losing focus: the next run delivers every report.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "analytics/tests/CoreFixture.h"

extern char** environ;

namespace pangolin::testing {
namespace {

class KillTest : public CoreFixture {};

TEST_F(KillTest, EveryReportOfAKilledRunArrivesInTheNextRun) {
    const int n = 1000;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string profileArg = profile.string(), host = server->Url(), secret = kSecret,
                count = std::to_string(n);
    char* argv[] = {const_cast<char*>(TWISTUP_KILL_CHILD),
                    profileArg.data(),
                    host.data(),
                    secret.data(),
                    count.data(),
                    nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TWISTUP_KILL_CHILD, &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    char buf[16] = {};
    ssize_t got = ::read(out[0], buf, sizeof buf - 1);  // blocks until the child has saved
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    ASSERT_GT(got, 0);
    ASSERT_EQ(std::string(buf), "saved\n");
    ASSERT_TRUE(WIFSIGNALED(status));
    size_t beforeRestart = server->Unique(PangolinCore::kEventPath);

    // The next run: same profile, same host, and a wall clock that agrees with the child's.
    clock.wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    StartReady();
    ASSERT_TRUE(Pump([&] { return server->Unique(PangolinCore::kEventPath) >= size_t(n) + 4; }, 10, 0.5))
        << server->Unique(PangolinCore::kEventPath) << " events arrived";
    ASSERT_TRUE(Settle());
    std::set<std::string> doomed;
    for (const auto& r : server->Accepted(PangolinCore::kEventPath))
        if (auto at = r.data.find("\"type\":\"doomed_"); at != std::string::npos)
            doomed.insert(r.data.substr(at, r.data.find('"', at + 8) - at));
    EXPECT_EQ(doomed.size(), size_t(n));
    EXPECT_EQ(server->Unique(PangolinCore::kSessionPath), 1u);
    EXPECT_EQ(server->BadSignatures(), 0u);
    std::printf(
        "[figures] %-16s queued %d delivered before the kill %zu, all delivered %zu, duplicated %zu\n",
        "SIGKILL", n + 2, beforeRestart, server->Unique(PangolinCore::kEventPath) - 2,
        server->Duplicates(PangolinCore::kEventPath));
}

}  // namespace
}  // namespace pangolin::testing
