/*
 * Checks what callers of Random may rely on: equal seeds replay equal sequences, integer ranges
 * leave out the maximum, and float draws can reach both ends. Draws() flattens a mixed run of
 * calls into one vector, so the seeding test compares whole sequences with a single equality. The
 * range tests use fixed seeds, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <map>
#include <vector>

#include "platform/random/Random.h"

namespace tu {
namespace {

// A mix of every kind of draw, so a replay covers them all.
std::vector<double> Draws(Random& r, int n = 300) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(r.Range(0, 9));
        out.push_back(r.Range(-1.5f, 2.5f));
        out.push_back(r.Value());
    }
    return out;
}

TEST(Random, OneSeedOneSequence) {
    // `high` has the same lower 32 bits as `a`, so a seed cut down to 32 bits would make their
    // sequences equal.
    Random a(12345), b(12345), c(12346), high(12345 + (uint64_t(1) << 32));
    const auto first = Draws(a);
    EXPECT_EQ(first, Draws(b));
    EXPECT_NE(first, Draws(c));
    EXPECT_NE(first, Draws(high)) << "the upper half of a 64-bit seed must matter";

    a.Seed(12345);
    EXPECT_EQ(first, Draws(a)) << "reseeding starts the sequence over";

    Random::Global().Seed(12345);
    EXPECT_EQ(first, Draws(Random::Global()));
    Random unseeded1, unseeded2;
    EXPECT_NE(Draws(unseeded1), Draws(unseeded2)) << "unseeded instances differ";
}

TEST(Random, IntRangeExcludesMaxAndCoversTheRest) {
    struct Case {
        int min, max, expectLo, expectHi;  // every draw in [expectLo, expectHi]
    };
    // An empty range (5, 5) and a reversed one (7, 2) both yield min. The last row spans
    // 4294967295 values, more than an int can hold.
    const Case cases[] = {
        {0, 1, 0, 0},
        {0, 6, 0, 5},
        {-3, 3, -3, 2},
        {5, 5, 5, 5},
        {7, 2, 7, 7},
        {INT_MAX - 2, INT_MAX, INT_MAX - 2, INT_MAX - 1},
        {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 1},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
    };
    Random r(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.expectLo);
            ASSERT_LE(v, c.expectHi);
            ++seen[v];
        }
        // Widened to 64 bits because the last row's difference overflows int. Only narrow rows are
        // checked for coverage: 2000 draws can fill the 6 values of Range(0, 6), not four billion.
        if (int64_t(c.expectHi) - c.expectLo < 10) {
            EXPECT_EQ(seen.size(), size_t(int64_t(c.expectHi) - c.expectLo + 1))
                << "some value never came up";
        }
    }
}

TEST(Random, IntRangeIsFair) {
    Random r(99);
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) ++counts[r.Range(0, 6)];
    // The standard deviation of a fair count is about 91, so 400 allows more than four of them.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(counts[k], 10000, 400) << "face " << k;
}

TEST(Random, FloatRangesIncludeBothEnds) {
    struct Case {
        float min, max, lo, hi;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f},
        {-2.0f, 2.0f, -2.0f, 2.0f},
        {3.0f, 3.0f, 3.0f, 3.0f},
        {5.0f, 1.0f, 1.0f, 5.0f},
        {-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX},
    };
    Random r(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << "f, " << c.max << "f)");
        double sum = 0;
        for (int i = 0; i < 4000; ++i) {
            float v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            sum += v;
        }
        // The 1e-6 leaves room for rounding when the width is 0, as in the (3, 3) row.
        EXPECT_NEAR(sum / 4000, (double(c.lo) + c.hi) / 2, (double(c.hi) - c.lo) * 0.03 + 1e-6);
    }

    // mt19937 and seed_seq are fixed by the language, so this seed reaches both ends of Value() early on.
    Random v(1);
    bool zero = false, one = false;
    for (int i = 0; i < 7'000'000 && !(zero && one); ++i) {
        float x = v.Value();
        ASSERT_GE(x, 0.0f);
        ASSERT_LE(x, 1.0f);
        zero |= x == 0.0f;
        one |= x == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

}  // namespace
}  // namespace tu
