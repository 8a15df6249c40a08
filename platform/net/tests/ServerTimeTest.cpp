/*
 * Tests the date parser on fixed strings, then the whole fetch against a loopback server. The
 * fetch test tells its server cases apart by path prefix and queues all requests on one client. It
 * then pumps Deliver() until the callbacks have stored their results, and compares those by index.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/ServerTime.h"
#include "platform/net/testing/LoopbackServer.h"

namespace tu::net {
namespace {

// The first three rows are the same instant in the three forms. 29 Feb 2028 is 21243 whole days
// after 1 Jan 1970, plus 86399 s, which gives 1835481599. A bare number is a single token and fits
// neither accepted layout, so it fails.
TEST(ServerTimeTest, ParsesTheThreeHttpDateForms) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> unix;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Tue, 29 Feb 2028 23:59:59 GMT", 1835481599},
        {"Sun, 06 Nov 1994 08:49:37", std::nullopt},      // no zone
        {"Sun, 06 Nov 1994 08:49:37 EST", std::nullopt},  // not GMT
        {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nox 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"", std::nullopt},
        {"784111777", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHttpDate(c.text), c.unix);
    }
}

TEST(ServerTimeTest, FetchReadsTheDateHeaderAndReportsEveryFailure) {
    tu::net::testing::LoopbackServer server([](httplib::Server& s) {
        s.Get("/ok/v2/time", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", "Sun, 06 Nov 1994 08:49:37 GMT");
        });
        // This case works only while httplib adds no Date header of its own.
        s.Get("/nodate/v2/time", [](const httplib::Request&, httplib::Response&) {});
        s.Get("/baddate/v2/time",
              [](const httplib::Request&, httplib::Response& res) { res.set_header("Date", "soon"); });
        s.Get("/fail/v2/time", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    });
    // kTimePath is appended to the host, so a host ending in "/fail" reaches the route
    // "/fail/v2/time".
    struct Case {
        std::string host;
        std::optional<std::int64_t> unix;
        // Part of the expected message, looked up with find().
        const char* error;
    } cases[] = {
        {server.Url() + "/ok", 784111777, ""},
        {server.Url() + "/nodate", std::nullopt, "no date header"},
        {server.Url() + "/baddate", std::nullopt, "unreadable date header"},
        {server.Url() + "/fail", std::nullopt, "answered 503"},
        {"", std::nullopt, "no time host"},
    };
    HttpClient http;
    std::vector<ServerTimeResult> got(std::size(cases));
    int finished = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
        FetchServerTime(http, cases[i].host, [&, i](const ServerTimeResult& r) {
            got[i] = r;
            ++finished;
        });
    // Each spin sleeps at least 1 ms, so a lost callback ends the wait after five seconds or more
    // and fails the assertion below instead of hanging.
    for (int spins = 0; finished < int(std::size(cases)) && spins < 5000; ++spins) {
        http.Deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(finished, int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].host);
        EXPECT_EQ(got[i].unixSeconds, cases[i].unix);
        EXPECT_NE(got[i].error.find(cases[i].error), std::string::npos) << got[i].error;
    }
}

}  // namespace
}  // namespace tu::net
