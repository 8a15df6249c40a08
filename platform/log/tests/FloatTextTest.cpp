// The portable float text (what the browser build runs) against the standard library's, which the
// desktop build has: every answer must be the same, or a save or a report would read differently there.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/log/FloatText.h"

namespace {

// Compares bits because == would call -0.0 and 0.0 equal. NaNs match whatever their sign or
// payload.
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(FloatText, ShortestDecimalMatchesTheStandardLibrary) {
    // Includes the smallest subnormal, the smallest normal and the largest float. 16777217 is 2^24
    // + 1, which a float can't hold, so it is tested as 16777216.
    std::vector<float> values = {0.1f,    59.9f,           1.0f,           -0.0f,        0.0f,
                                 1e-45f,  1.17549435e-38f, 3.40282347e38f, 123456789.0f, 0.3f,
                                 2.5e-7f, 16777217.0f,     -7.125f};
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i) {
        // Random bits, not random values, spread the samples over every exponent and both signs,
        // subnormals included. About 1 in 256 is an infinity or NaN and is dropped.
        float f = std::bit_cast<float>(std::uint32_t(rng()));
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float f : values) {
        double expected = tu::ShortestDecimal(f);
        ASSERT_TRUE(Same(tu::portable::ShortestDecimal(f), expected)) << f;
        ASSERT_EQ(float(expected), f) << "reads back as the same float";
    }
    // Fixed answers still test something where tu::ShortestDecimal itself forwards to the portable
    // form and the loop compares it with itself.
    EXPECT_EQ(tu::ShortestDecimal(0.1f), 0.1);
    EXPECT_EQ(tu::ShortestDecimal(59.9f), 59.9);
}

// Several texts sit between the two types' ranges: 1e39 fits a double but overflows a float, and
// 1e-310 is a subnormal double but becomes zero as a float, so it must be refused there.
TEST(FloatText, ParseAcceptsAndRefusesWhatTheStandardLibraryDoes) {
    const char* texts[] = {"1.5",
                           "-2e3",
                           "0",
                           "-0",
                           ".5",
                           "1.",
                           "inf",
                           "-inf",
                           "infinity",
                           "nan",
                           "NAN",
                           "1e-310",
                           "1e-400",
                           "1e400",
                           "3.5e38",
                           "1e39",
                           "1e-46",
                           "+1",
                           " 1",
                           "1 ",
                           "",
                           "0x10",
                           "1e",
                           "1e+",
                           "abc",
                           "1.5x",
                           "-",
                           "1e-5",
                           "123456789012345678901234567890"};
    for (const char* t : texts) {
        // No text parses to 42, so comparing the values after a refusal also shows that neither
        // parser wrote to its output.
        double d = 42, pd = 42;
        bool ok = tu::ParseFloating(t, d), pok = tu::portable::ParseFloating(t, pd);
        EXPECT_EQ(pok, ok) << "double \"" << t << "\"";
        EXPECT_TRUE(Same(pd, d)) << "double \"" << t << "\"";
        float f = 42, pf = 42;
        ok = tu::ParseFloating(t, f);
        pok = tu::portable::ParseFloating(t, pf);
        EXPECT_EQ(pok, ok) << "float \"" << t << "\"";
        EXPECT_TRUE(Same(pf, f)) << "float \"" << t << "\"";
    }
    // Calls the portable form directly with a sign that strtod alone would accept.
    double d = 42;
    EXPECT_FALSE(tu::portable::ParseFloating("+1", d));
    EXPECT_EQ(d, 42) << "a refused text leaves the value alone";
}

}  // namespace
