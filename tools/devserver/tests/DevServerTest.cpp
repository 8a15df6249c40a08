// The game's client against the development server, over real HTTP.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "analytics/PangolinCore.h"
#include "analytics/RemoteConfig.h"
#include "platform/fs/Files.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerTime.h"
#include "tools/devserver/DevServer.h"

namespace tu::devserver {
namespace {

using nlohmann::json;

// Gives each test a running server and a directory of its own. The process id and test name in the
// path keep test programs running side by side apart.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tu_devserver_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "profile");
        files::WriteAtomic(dir / "config.json",
                           R"({"tag": "DEV", "data": {"keys": ["endgame_coin"], "values": ["9"]}})");
        DevServerOptions o;
        // Lets the system choose a free port, so a server already running on the machine does not
        // get in the way; the tests ask Url() for the address.
        o.port = 0;
        o.configFile = dir / "config.json";
        o.reportsFile = dir / "reports.jsonl";
        o.gameId = "dev-game";
        o.gameSecret = "dev-secret";
        server = std::make_unique<DevServer>(o);
        ASSERT_TRUE(server->Start());
        // The remote configuration is one object for the whole process, so values from an earlier
        // test would otherwise still be there.
        pangolin::RemoteConfig::GetInstance().Clear();
    }
    void TearDown() override {
        // The server goes first: its destructor joins the thread and closes the report file before
        // the directory is deleted.
        server.reset();
        std::filesystem::remove_all(dir);
    }

    // One run of the game's client: start, a few reports, quit.
    void RunGame(const std::string& secret, int reports) {
        // Clock, HTTP client and core are new on each call. What one run leaves for the next is in
        // the profile directory, so a second call acts as the game's next start.
        pangolin::SystemPangolinClock clock;
        net::HttpClient http;
        pangolin::PangolinCoreSettings s;
        s.profileDir = dir / "profile";
        s.host = server->Url();
        s.gameId = "dev-game";
        s.gameSecret = secret;
        s.device.appVersion = "1.0";
        pangolin::PangolinCore core(s, clock, http);
        core.Init(false, true);
        // Plays the game's frame loop by hand, since answers are handed over by Deliver. It gives
        // up silently after 3000 rounds, at least three seconds, and leaves it to the test's own
        // checks to notice.
        auto until = [&](auto done) {
            for (int i = 0; i < 3000 && !done(); ++i) {
                clock.Frame();
                http.Deliver();
                core.Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        until([&] { return core.StartupFinished(); });
        for (int i = 0; i < reports; ++i) core.CustomEvent("dev_event", i, nullptr);
        // Done when no report is new, failed or parked and nothing is in flight. After a refusal
        // the unsent reports stay queued, so CredentialsRefused stands in for the empty queue;
        // otherwise each such run would use up all 3000 rounds.
        until([&] {
            bool sent = core.CredentialsRefused() ||
                        (core.NewCount() == 0 && core.FailedCount() + core.ParkedCount() == 0);
            return core.QueueRestored() && sent && core.InFlightCount() == 0 && http.Pending() == 0;
        });
        core.OnApplicationQuit();
    }

    // Can be read while the server runs, because each line is flushed before its request is
    // answered. A damaged line makes parse throw and fails the test.
    std::vector<json> Lines() {
        std::vector<json> out;
        std::ifstream in(dir / "reports.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }

    std::filesystem::path dir;
    std::unique_ptr<DevServer> server;
};

// Follows the configuration from file to client: the value is the string "9" in the file and is
// read back as the number 9.
TEST_F(DevServerTest, ServesTheConfigurationAndStoresEverySignedReport) {
    RunGame("dev-secret", 5);
    EXPECT_EQ(pangolin::RemoteConfig::GetInstance().GetInt("endgame_coin", 0), 9);
    EXPECT_EQ(pangolin::RemoteConfig::GetInstance().userTag, "DEV");
    auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    size_t events = 0;
    for (const auto& l : lines) {
        EXPECT_TRUE(l["signature_ok"].get<bool>()) << l.dump();
        // Adds 1 for each matching line. The path is tested first, so "type" is looked up just in
        // event records.
        events += l["path"] == "/v2/event" && l["data"]["type"] == "dev_event";
    }
    EXPECT_EQ(lines.front()["path"], "/v2/open");
    EXPECT_EQ(events, 5u);
    auto c = server->Counts();
    EXPECT_EQ(c.opens, 1u);
    EXPECT_EQ(c.rejected, 0u);
    EXPECT_EQ(c.byPath["/v2/event"], 5u + 2u);  // with the versions and open_request events
    EXPECT_EQ(c.byPath["/v2/session"], 1u);

    // Unchanged configuration: the next start is answered 204 and runs on the cached copy.
    pangolin::RemoteConfig::GetInstance().Clear();
    // Uses the same profile directory, which holds the copy and the hash from the first run.
    // RemoteConfig was cleared above, so the 9 below cannot be a leftover in memory.
    RunGame("dev-secret", 0);
    EXPECT_EQ(pangolin::RemoteConfig::GetInstance().GetInt("endgame_coin", 0), 9);
    // Set when a logged record has the type hashed_open_response, which shows that the client took
    // the 204 path.
    bool hashed = false;
    for (const auto& l : Lines())
        hashed |= l["data"].is_object() && l["data"].value("type", "") == "hashed_open_response";
    EXPECT_TRUE(hashed);
}

// A wrong secret is a setting to fix, not a bad report: the game keeps its reports, stops sending
// after the first refusal, and delivers them once a run has the right secret.
TEST_F(DevServerTest, AWrongSecretIsRefusedAndTheGameKeepsThoseRequestsForARunWithTheRightOne) {
    LogCapture log;
    RunGame("not-the-secret", 2);
    auto c = server->Counts();
    EXPECT_EQ(c.reports, 0u);
    // The server counts a refused request under rejected alone, so one refusal in all means the
    // two events were held back.
    EXPECT_EQ(c.rejected, 1u) << "only the open request: after its 401 nothing more is sent";
    for (const auto& l : Lines()) EXPECT_FALSE(l["signature_ok"].get<bool>());
    EXPECT_EQ(
        log.Count("refused the game's credentials (HTTP 401): check the settings game_id and game_secret"),
        1u);
    // The refusal message may name the settings but must not print the secret's value.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("not-the-secret"), std::string::npos);

    // Same profile, right secret and no new events, so any dev_event accepted now was saved by the
    // refused run.
    RunGame("dev-secret", 0);
    size_t kept = 0;
    // Filters on the signature because the log still holds the refused open request from the first
    // run.
    for (const auto& l : Lines())
        kept += l["signature_ok"].get<bool>() && l["path"] == "/v2/event" && l["data"]["type"] == "dev_event";
    EXPECT_EQ(kept, 2u) << "both reports of the refused run arrive, once each";
}

// No time was set, so the server uses the machine's clock. The five seconds of tolerance cover the
// round trip and the header's whole seconds.
TEST_F(DevServerTest, TimeServiceDatesTheAnswer) {
    net::HttpClient http;
    net::ServerTimeResult result;
    bool done = false;
    net::FetchServerTime(http, server->Url(), [&](const net::ServerTimeResult& r) {
        result = r;
        done = true;
    });
    for (int i = 0; i < 3000 && !done; ++i) {
        http.Deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done);
    ASSERT_TRUE(result.unixSeconds) << result.error;
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_NEAR(double(*result.unixSeconds), double(now), 5.0);
    // A fixed instant with a known text checks the weekday, the zero padding and the month name
    // apart from the clock.
    EXPECT_EQ(HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
}

// The daily calendar's tests steer the date the time service answers; each fault must reach the game
// as the failure it stands for.
TEST_F(DevServerTest, TimeServiceServesTheDateAndTheFaultsItIsTold) {
    // A plain date means noon, as the next line confirms. From there 23:59:30 is 12 hours less 30
    // seconds later, 43170 seconds in all.
    const std::int64_t firstOfMarch = *ParseServedDate("2027-03-01");
    EXPECT_EQ(HttpDate(firstOfMarch), "Mon, 01 Mar 2027 12:00:00 GMT");
    EXPECT_EQ(ParseServedDate("2027-03-01T23:59:30"), firstOfMarch + 12 * 3600 - 30);
    // In order: a day February lacks, two texts of the wrong length, a trailing space that makes
    // 11 characters, a month above 12, and no text.
    for (const char* bad : {"2027-02-30", "2027-3-1", "27-03-01", "2027-03-01 ", "2027-13-01", ""})
        EXPECT_FALSE(ParseServedDate(bad)) << bad;
    EXPECT_FALSE(ParseTimeFault("sometimes"));

    struct Case {
        std::optional<std::int64_t> time;
        TimeFault fault;
        std::optional<std::int64_t> expected;  // unset: the game must see a failure
        const char* error;                     // a piece of the failure's text
    };
    // The second case moves on by 86400 seconds, one day, and shows that a running server follows
    // SetTime without a restart. The fault cases keep a valid time, so the failure can come from
    // the fault alone.
    const Case cases[] = {
        {firstOfMarch, TimeFault::None, firstOfMarch, ""},
        {firstOfMarch + 86400, TimeFault::None, firstOfMarch + 86400, ""},
        {firstOfMarch, TimeFault::NoDate, std::nullopt, "no date header"},
        {firstOfMarch, TimeFault::Malformed, std::nullopt, "unreadable date"},
        {firstOfMarch, TimeFault::Error, std::nullopt, "503"},
    };
    net::HttpClient http;
    for (const Case& c : cases) {
        server->SetTime(c.time, c.fault);
        // Starts unset in each round, so an answer to the previous case cannot pass for this one.
        std::optional<net::ServerTimeResult> result;
        net::FetchServerTime(http, server->Url(), [&](const net::ServerTimeResult& r) { result = r; });
        for (int i = 0; i < 3000 && !result; ++i) {
            http.Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(result);
        // Compares two optionals: when a failure is expected, both must be unset.
        EXPECT_EQ(result->unixSeconds, c.expected) << result->error;
        // An empty piece is found in any text, so the cases without a fault pass this check
        // whatever the error says.
        EXPECT_NE(result->error.find(c.error), std::string::npos) << result->error;
    }
}

}  // namespace
}  // namespace tu::devserver
