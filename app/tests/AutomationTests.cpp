/*
 * Feeds command lines to an Automation and compares the JSON it answers with the expected text or
 * values. Handlers registered under a command name do the work, and a thrown argument error or a
 * returned Error both become an answer whose "ok" is false. Some tests call HandleLine directly,
 * others go through Run, which reads a stream or a file descriptor until quit or until its stop
 * check returns true.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "app/Automation.h"

using nlohmann::json;
using tu::Automation;

TEST(Automation, AnswersEveryLineAndSurvivesBadInput) {
    Automation a;
    int advanced = 0;
    a.Register("advance", [&](const json& c) {
        // Both at() and get<double>() throw before the addition happens, so a missing or
        // non-numeric "seconds" leaves the total untouched.
        advanced += int(c.at("seconds").get<double>() * 60);
        return json::object();
    });
    a.Register("fail", [](const json&) { return Automation::Error("nope"); });
    struct Case {
        const char* line;
        bool ok;
        const char* errorFragment;
    };
    const Case cases[] = {
        {R"({"cmd": "advance", "seconds": 0.5})", true, ""},
        {R"({"cmd": "advance"})", false, "bad arguments for advance"},
        {R"({"cmd": "advance", "seconds": "x"})", false, "bad arguments"},
        {R"({"cmd": "nope"})", false, "unknown command nope"},
        {R"({"seconds": 1})", false, "missing"},
        {R"([1, 2])", false, "not a JSON object"},
        {"{not json", false, "not a JSON object"},
        {"\xff\xfe", false, "not a JSON object"},
        {R"({"cmd": "fail"})", false, "nope"},
    };
    for (const Case& c : cases) {
        // Parsing the answer is a check too: even for the line that is not valid UTF-8, the reply
        // must be well-formed JSON.
        json answer = json::parse(a.HandleLine(c.line));
        EXPECT_EQ(answer["ok"], c.ok) << c.line;
        if (!c.ok) {
            EXPECT_NE(answer["error"].get<std::string>().find(c.errorFragment), std::string::npos) << c.line;
        }
    }
    // Only the first case gets as far as adding: 0.5 * 60 = 30.
    EXPECT_EQ(advanced, 30);
}

TEST(Automation, NumbersAreRangeCheckedBeforeAnyConversion) {
    struct Case {
        const char* command;
        bool ok;
        std::int64_t value;
    };
    // Both bounds are inclusive and whole floats such as 3.0 count as integers, while 2.5 does
    // not. 18446744073709551615 is 2^64 - 1, which does not fit the signed 64-bit result.
    const Case cases[] = {
        {R"({"n": 3})", true, 3},       {R"({"n": 3.0})", true, 3},
        {R"({"n": 100})", true, 100},   {R"({"n": 101})", false, 0},
        {R"({"n": -1})", false, 0},     {R"({"n": 1e300})", false, 0},
        {R"({"n": -1e300})", false, 0}, {R"({"n": 18446744073709551615})", false, 0},
        {R"({"n": 2.5})", false, 0},    {R"({"n": "3"})", false, 0},
        {R"({"n": null})", false, 0},   {R"({})", false, 0},
    };
    for (const Case& c : cases) {
        json command = json::parse(c.command);
        if (c.ok) {
            EXPECT_EQ(Automation::Int(command, "n", 0, 100), c.value) << c.command;
        } else {
            EXPECT_THROW(Automation::Int(command, "n", 0, 100), Automation::BadArgument) << c.command;
        }
    }
    // The fifth argument is returned when the field is absent; without it, the empty object above
    // has to throw.
    EXPECT_EQ(Automation::Int(json::object(), "n", 0, 100, 7), 7) << "a missing optional field";
    EXPECT_DOUBLE_EQ(Automation::Number(json::parse(R"({"x": -2.5})"), "x", -10, 10), -2.5);
    for (const char* bad : {R"({"x": 1e300})", R"({"x": 11})", R"({"x": true})"})
        EXPECT_THROW(Automation::Number(json::parse(bad), "x", -10, 10), Automation::BadArgument) << bad;

    Automation a;
    a.Register("tap", [](const json& c) { return json{{"rod", Automation::Int(c, "rod", 0, 8)}}; });
    json answer = json::parse(a.HandleLine(R"({"cmd": "tap", "rod": 1e300})"));
    EXPECT_FALSE(answer["ok"].get<bool>());
    // The exception thrown inside the handler must not escape HandleLine; its text, with field
    // name and range, reaches the answer.
    EXPECT_NE(answer["error"].get<std::string>().find("\"rod\" must be within 0 and 8"), std::string::npos)
        << answer.dump();
}

TEST(Automation, ReadingAPipeEndsWhenAskedToStopWithoutAnyInput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Automation a;
    std::ostringstream out;
    const std::string lines = "{\"cmd\": \"nope\"}\n\n{\"cmd\": \"quit\"}";  // last line without newline
    // Nobody is reading yet, so the text has to fit in the pipe's buffer; these few bytes do.
    ASSERT_EQ(::write(fds[1], lines.data(), lines.size()), ssize_t(lines.size()));
    ::close(fds[1]);
    a.Run(fds[0], out, [] { return false; });
    EXPECT_TRUE(a.quitRequested());
    // Two answers for three lines: the blank one gets none.
    EXPECT_EQ(out.str(), "{\"error\":\"unknown command nope\",\"ok\":false}\n{\"ok\":true}\n");
    ::close(fds[0]);

    // A writer that stays silent: only the stop check ends the run (the way a signal does).
    ASSERT_EQ(::pipe(fds), 0);
    Automation b;
    int checks = 0;
    // The write end stays open, so end of input cannot end this run. The check returns false three
    // times and true on the fourth call, hence 4 below.
    b.Run(fds[0], out, [&] { return ++checks > 3; });
    EXPECT_FALSE(b.quitRequested());
    EXPECT_EQ(checks, 4);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(Automation, RunStopsAtQuitAndSkipsBlankLines) {
    Automation a;
    // The command after quit must stay unanswered, otherwise an unknown-command error would follow
    // in the output.
    std::istringstream in("\n{\"cmd\": \"quit\"}\n{\"cmd\": \"never\"}\n");
    std::ostringstream out;
    a.Run(in, out);
    EXPECT_TRUE(a.quitRequested());
    EXPECT_EQ(out.str(), "{\"ok\":true}\n");
}
