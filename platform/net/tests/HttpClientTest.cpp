/*
 * Checks HttpClient against real sockets on the loopback address: how statuses map to outcomes,
 * what goes over the wire, how failures and timeouts are reported, and how overlong answers are
 * cut off. Each test starts its server first, queues requests on a client, and pumps Deliver()
 * through PumpUntil until the callbacks have run. Callbacks therefore run on the test thread and
 * can write plain locals, while route handlers run on server threads, so data they share with the
 * test needs a lock.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/net/HttpClient.h"
#include "platform/net/testing/LoopbackServer.h"

namespace tu::net {
namespace {

using testing::LoopbackServer;
using namespace std::chrono_literals;

// Pumps Deliver() like the frame loop does until `n` callbacks ran or `seconds` passed.
template <class Pred>
bool PumpUntil(HttpClient& http, Pred done, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // The predicate is tested before the clock, so callbacks from the last Deliver() still
        // count even if the deadline has passed.
        if (std::chrono::steady_clock::now() > end) return false;
        http.Deliver();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

HttpOptions FastOptions() {
    HttpOptions o;
    o.connectTimeoutSeconds = 0.5;
    o.totalTimeoutSeconds = 0.4;
    return o;
}

// The requests are queued together and may finish in any order, so each callback captures its
// index by value and fills its own slot. The 301 must come back as 301: following its Location
// would reach a path with no route and give 404 instead.
TEST(HttpClientTest, StatusCodesAreClassifiedOverRealHttp) {
    LoopbackServer server([](httplib::Server& s) {
        s.Post(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            if (res.status == 301) res.set_header("Location", "/elsewhere");
            // A 204 carries no body by definition; sending one would poison the kept-alive connection.
            if (res.status != 204) res.set_content("answer " + req.matches[1].str(), "text/plain");
        });
    });
    struct Case {
        int status;
        HttpOutcome outcome;
    } cases[] = {{200, HttpOutcome::Ok},    {204, HttpOutcome::Ok},    {301, HttpOutcome::Retry},
                 {400, HttpOutcome::Drop},  {401, HttpOutcome::Drop},  {404, HttpOutcome::Drop},
                 {408, HttpOutcome::Retry}, {429, HttpOutcome::Retry}, {499, HttpOutcome::Drop},
                 {500, HttpOutcome::Retry}, {502, HttpOutcome::Retry}, {503, HttpOutcome::Retry}};
    // Timeouts are not under test here: generous ones keep a busy machine from turning an answer into
    // a network failure.
    HttpOptions patient;
    patient.connectTimeoutSeconds = 5.0;
    patient.totalTimeoutSeconds = 5.0;
    HttpClient http(patient);
    std::vector<HttpResponse> got(std::size(cases));
    int finished = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
        http.Post(server.Url() + "/status/" + std::to_string(cases[i].status), "{}", "application/json", {},
                  [&, i](const HttpResponse& r) {
                      got[i] = r;
                      ++finished;
                  });
    ASSERT_TRUE(PumpUntil(http, [&] { return finished == int(std::size(cases)); }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].status);
        EXPECT_EQ(got[i].status, cases[i].status) << got[i].error;
        EXPECT_EQ(got[i].outcome, cases[i].outcome);
        EXPECT_FALSE(got[i].timedOut);
    }
    EXPECT_EQ(got[0].body, "answer 200");
}

TEST(HttpClientTest, PostCarriesBodyAndHeadersOnceAndReusesItsConnection) {
    std::mutex m;
    std::vector<std::string> contentTypes, auths, gameIds, bodies;
    std::set<int> clientPorts;
    LoopbackServer server([&](httplib::Server& s) {
        s.Post("/v2/event", [&](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            // The count goes in front of the value, so "1:application/json" shows that the header
            // was sent once and that the argument won over the "text/ignored" entry.
            contentTypes.push_back(std::to_string(req.get_header_value_count("Content-Type")) + ":" +
                                   req.get_header_value("Content-Type"));
            auths.push_back(req.get_header_value("Authorization"));
            gameIds.push_back(req.get_header_value("GameID"));
            bodies.push_back(req.body);
            // Connections open at the same time have different client ports, so a set of size one
            // means the posts shared a port.
            clientPorts.insert(req.remote_port);
            res.status = 200;
        });
    });
    HttpOptions o = FastOptions();
    // A single worker sends the thirty posts one after another, so the server sees them in queue
    // order and the checks can compare by index.
    o.workerCount = 1;
    HttpClient http(o);
    const int n = 30;
    int finished = 0;
    std::thread::id callbackThread;
    for (int i = 0; i < n; ++i)
        http.Post(server.Url() + "/v2/event", "{\"n\":" + std::to_string(i) + ",\"s\":\"\xc3\xa9\"}",
                  "application/json",
                  {{"Content-Type", "text/ignored"}, {"Authorization", "abc"}, {"GameID", "g"}},
                  [&](const HttpResponse& r) {
                      EXPECT_EQ(r.outcome, HttpOutcome::Ok);
                      callbackThread = std::this_thread::get_id();
                      ++finished;
                  });
    EXPECT_EQ(finished, 0);  // nothing runs before the frame loop asks
    ASSERT_TRUE(PumpUntil(http, [&] { return finished == n; }));
    // Deliver() is called on this thread, so the callbacks must have run here and not on a worker.
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    std::lock_guard lock(m);
    ASSERT_EQ(bodies.size(), size_t(n));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(bodies[size_t(i)], "{\"n\":" + std::to_string(i) + ",\"s\":\"\xc3\xa9\"}");
        EXPECT_EQ(contentTypes[size_t(i)], "1:application/json");
        EXPECT_EQ(auths[size_t(i)], "abc");
        EXPECT_EQ(gameIds[size_t(i)], "g");
    }
    EXPECT_EQ(clientPorts.size(), 1u) << "one worker should keep one connection open";
    EXPECT_EQ(http.Pending(), 0u);
}

// A server that accepts and then drips one byte every 50 ms, forever: only a total timeout ends it.
class TricklingServer {
public:
    // sin_port stays 0, so the kernel picks a free port, and getsockname reads back which one.
    // Listening starts before the constructor returns, so a client can connect at once, even
    // before the thread reaches accept().
    TricklingServer() {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(mFd, 4);
        socklen_t len = sizeof a;
        ::getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len);
        mPort = ntohs(a.sin_port);
        mThread = std::thread([this] {
            int c = ::accept(mFd, nullptr, nullptr);
            if (c < 0) return;
            // At one byte per 50 ms the promised 1000 bytes would take about 50 s, far beyond the
            // client's limit, while data keeps arriving so that no idle timeout can fire.
            // MSG_NOSIGNAL turns a write to a closed connection into an error return, which ends
            // the loop, instead of a SIGPIPE.
            const char head[] = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
            ::send(c, head, sizeof head - 1, MSG_NOSIGNAL);
            while (!mStop && ::send(c, "x", 1, MSG_NOSIGNAL) == 1) std::this_thread::sleep_for(50ms);
            ::close(c);
        });
    }
    ~TricklingServer() {
        // Ends a running drip at its next check, about 50 ms away at most; the shutdown below is
        // for a thread still waiting in accept().
        mStop = true;
        ::shutdown(mFd, SHUT_RDWR);
        ::close(mFd);
        mThread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(mPort); }

private:
    int mFd = -1, mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

TEST(HttpClientTest, FailuresComeBackAsRetryWithinTheirTimeouts) {
    LoopbackServer stalling([](httplib::Server& s) {
        s.Post("/stall", [](const httplib::Request&, httplib::Response& res) {
            // 900 ms is longer than the 400 ms total timeout, so the client gives up before any
            // answer.
            std::this_thread::sleep_for(900ms);
            res.status = 200;
        });
    });
    LoopbackServer down([](httplib::Server&) {});
    // The port number survives Down(), so Url() still names an address where nothing listens and
    // connecting is refused.
    down.Down();
    TricklingServer trickle;

    struct Case {
        std::string url;
        bool timedOut;
    } cases[] = {{stalling.Url() + "/stall", true},
                 {trickle.Url() + "/", true},
                 {down.Url() + "/v2/event", false},
                 {"not a url", false}};
    HttpOptions o = FastOptions();
    // One worker for each case, so that no request has to queue behind a slow one and add that
    // wait to its `took`.
    o.workerCount = int(std::size(cases));
    HttpClient http(o);
    std::vector<HttpResponse> got(std::size(cases));
    std::vector<double> took(std::size(cases));
    int finished = 0;
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < std::size(cases); ++i)
        http.Post(cases[i].url, "{}", "application/json", {}, [&, i](const HttpResponse& r) {
            got[i] = r;
            took[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++finished;
        });
    ASSERT_TRUE(PumpUntil(http, [&] { return finished == int(std::size(cases)); }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(got[i].outcome, HttpOutcome::Retry);
        // Status must be 0 even for the trickling server, which did send a 200 head before the
        // body ran out of time.
        EXPECT_EQ(got[i].status, 0);
        EXPECT_FALSE(got[i].error.empty());
        EXPECT_EQ(got[i].timedOut, cases[i].timedOut) << got[i].error;
        // connect 0.5 + total 0.4 is the most any attempt may take; allow scheduling slack.
        EXPECT_LT(took[i], 1.3);
    }
}

TEST(HttpClientTest, GetExposesResponseHeadersAndDestructionDoesNotWaitForAStall) {
    LoopbackServer server([](httplib::Server& s) {
        s.Get("/v2/time", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", "Tue, 15 Nov 1994 08:12:31 GMT");
            res.set_content("ignored", "text/plain");
        });
        s.Get("/stall",
              [](const httplib::Request&, httplib::Response&) { std::this_thread::sleep_for(600ms); });
    });
    auto start = std::chrono::steady_clock::now();
    {
        HttpOptions o = FastOptions();
        // Longer than the 600 ms stall, so the request does not end by timeout before the client
        // is destroyed.
        o.totalTimeoutSeconds = 10;
        HttpClient http(o);
        std::string date;
        // The server writes the name as "Date" and the lookup uses "date", so the client must find
        // it despite the different case.
        http.Get(server.Url() + "/v2/time", {}, [&](const HttpResponse& r) { date = r.Header("date"); });
        ASSERT_TRUE(PumpUntil(http, [&] { return !date.empty(); }));
        EXPECT_EQ(date, "Tue, 15 Nov 1994 08:12:31 GMT");
        http.Get(server.Url() + "/stall", {},
                 [](const HttpResponse&) { ADD_FAILURE() << "abandoned on exit"; });
        // Gives the worker time to send the request, so that the client is destroyed with it under
        // way. Deliver() is not called after this, so the callback must not run.
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.9);
}

// A server cannot make the game hold more than the cap: a longer answer (sized up front or chunked
// without end) is cut off and comes back as a failure that says why; the connection is not reused.
TEST(HttpClientTest, AnswersLongerThanTheCapFailWithoutBeingHeld) {
    LoopbackServer server([](httplib::Server& s) {
        s.Post(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                // The provider never says it is finished, so the answer ends only when a write
                // fails because the client hung up. Two chunks, 131072 bytes, already pass the
                // cap.
                std::string chunk(64 << 10, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
    });
    HttpOptions o;
    // The cap is inclusive: 100000 bytes pass and 100001 fail.
    o.maxBodyBytes = 100'000;
    HttpClient http(o);
    struct Case {
        std::string path;
        bool ok;
    } cases[] = {{"/size/100000", true},
                 {"/size/100001", false},
                 {"/size/5000000", false},
                 {"/endless", false},
                 {"/size/10", true}};
    // One at a time on the same client, so the final small request shows that it still works after
    // three cut-off answers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<HttpResponse> got;
        auto done = [&](const HttpResponse& r) { got = r; };
        if (c.path == "/endless")
            http.Get(server.Url() + c.path, {}, done);
        else
            http.Post(server.Url() + c.path, "", "text/plain", {}, done);
        ASSERT_TRUE(PumpUntil(http, [&] { return got.has_value(); }));
        EXPECT_EQ(got->outcome == HttpOutcome::Ok, c.ok) << got->error;
        if (c.ok) {
            // Skips the six characters of "/size/", so "/size/100000" gives 100000.
            EXPECT_EQ(got->body.size(), std::stoul(c.path.substr(6)));
        } else {
            EXPECT_TRUE(got->body.empty());
            EXPECT_NE(got->error.find("longer than 100000 bytes"), std::string::npos) << got->error;
        }
    }
}

}  // namespace
}  // namespace tu::net
