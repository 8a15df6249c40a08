#include <gtest/gtest.h>

#include <sstream>

#include "app/Automation.h"

using nlohmann::json;
using tu::Automation;

TEST(Automation, AnswersEveryLineAndSurvivesBadInput) {
    Automation a;
    int advanced = 0;
    a.Register("advance", [&](const json& c) {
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
        json answer = json::parse(a.HandleLine(c.line));
        EXPECT_EQ(answer["ok"], c.ok) << c.line;
        if (!c.ok) {
            EXPECT_NE(answer["error"].get<std::string>().find(c.errorFragment), std::string::npos) << c.line;
        }
    }
    EXPECT_EQ(advanced, 30);
}

TEST(Automation, RunStopsAtQuitAndSkipsBlankLines) {
    Automation a;
    std::istringstream in("\n{\"cmd\": \"quit\"}\n{\"cmd\": \"never\"}\n");
    std::ostringstream out;
    a.Run(in, out);
    EXPECT_TRUE(a.quitRequested());
    EXPECT_EQ(out.str(), "{\"ok\":true}\n");
}
