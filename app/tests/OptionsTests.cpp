/*
 * Passes ParseOptions argument lists with no program name in front and checks the result: parsed
 * fields when ok is set, a non-empty error otherwise.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

using namespace tu;

TEST(Options, ParsesEveryFlag) {
    ParseResult r =
        ParseOptions({"--headless", "--automation", "--profile", "/tmp/p", "--frames", "600", "--seed", "42",
                      "--remote-config", "rc.json", "--size", "1080x1920", "--assets", "/data"});
    // Stops the test on failure, so the fields below are read only after a successful parse.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.automation);
    EXPECT_EQ(r.options.profileDir, "/tmp/p");
    EXPECT_EQ(r.options.frames, 600);
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.remoteConfigPath, "rc.json");
    EXPECT_EQ(r.options.width, 1080);
    EXPECT_EQ(r.options.height, 1920);
    EXPECT_EQ(r.options.assetsDir, "/data");
}

TEST(Options, RejectsBadInput) {
    // The last two rows are a size with zero width (0 by 10) and a screenshot requested together
    // with headless mode.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},        {"--frames"},
        {"--frames", "-3"}, {"--frames", "12x"},
        {"--seed", "abc"},  {"--profile"},
        {"--assets"},       {"--size", "540"},
        {"--size", "0x10"}, {"--headless", "--screenshot", "a.png"},
    };
    for (const auto& args : bad) {
        ParseResult r = ParseOptions(args);
        // EXPECT keeps the loop going, so one run reports every accepted row.
        EXPECT_FALSE(r.ok) << args[0];
        EXPECT_FALSE(r.error.empty());
    }
}
