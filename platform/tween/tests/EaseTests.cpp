/*
 * Checks the easing curves by sampling Evaluate, mostly looping over the whole enum so that a
 * newly added curve is tested too. Rules that hold for one family are applied by name: the prefix
 * (In, Out, InOut) and the suffix (Back, Elastic, Bounce) decide which checks a curve faces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/tween/Ease.h"

using namespace tu;

namespace {

// Needs the enumerators from Linear up to Count to be contiguous; a value outside that span is not
// tested.
std::vector<Ease> AllEases() {
    std::vector<Ease> out;
    for (int e = int(Ease::Linear); e < int(Ease::Count); ++e) out.push_back(Ease(e));
    return out;
}

float MinOver(Ease e, const EaseParams& p = {}) {
    // Begins at 0, the value at progress 0, so the result is below 0 only if a sample dips under
    // the start.
    float m = 0;
    for (int i = 1; i < 1000; ++i) m = std::min(m, Evaluate(e, float(i) / 1000, p));
    return m;
}
float MaxOver(Ease e, const EaseParams& p = {}) {
    // Begins at 1, the value at progress 1, so the result exceeds 1 only on an overshoot.
    float m = 1;
    for (int i = 1; i < 1000; ++i) m = std::max(m, Evaluate(e, float(i) / 1000, p));
    return m;
}

TEST(Ease, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease e : AllEases()) {
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        // Progress outside the timeline clamps to the ends.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
    }
}

TEST(Ease, KnownValuesInsideTheCurve) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // InBack at half time works out to 0.3377 - 0.4254 = -0.0877, below its start, and OutBack to
    // the mirrored 1.0877.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(3.14159265f / 4)},
        {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
        {Ease::InOutSine, 0.25f, (1.0f - std::cos(3.14159265f / 4)) / 2},
        {Ease::InBack, 0.5f, 2.70158f * 0.125f - 1.70158f * 0.25f},
        {Ease::OutBack, 0.5f, 1.0f - 2.70158f * 0.125f + 1.70158f * 0.25f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InExpo, 0.5f, 1.0f / 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(Ease, InOutCurvesPassTheMiddleAtHalfTime) {
    for (Ease e : AllEases()) {
        if (!EaseName(e).starts_with("InOut")) continue;
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-5f);
    }
}

TEST(Ease, OutCurvesMirrorTheirInCurves) {
    for (Ease in : AllEases()) {
        // "In" is also a prefix of "InOut", so those have to be excluded separately.
        if (!EaseName(in).starts_with("In") || EaseName(in).starts_with("InOut")) continue;
        // InQuad becomes OutQuad. The optional is dereferenced unchecked, so each In curve needs
        // an Out partner of the same name.
        const Ease out = *EaseFromName("Out" + std::string(EaseName(in).substr(2)));
        SCOPED_TRACE(std::string(EaseName(in)));
        for (int i = 0; i <= 20; ++i) {
            const float t = float(i) / 20;
            // For Quad at t = 0.25, Out gives 0.4375 and In at 0.75 gives 0.5625, which add up to
            // 1.
            EXPECT_NEAR(Evaluate(out, t), 1.0f - Evaluate(in, 1.0f - t), 2e-5f);
        }
    }
}

TEST(Ease, OnlyBackAndElasticLeaveTheRange) {
    for (Ease e : AllEases()) {
        const std::string_view name = EaseName(e);
        const bool swings = name.ends_with("Back") || name.ends_with("Elastic");
        SCOPED_TRACE(std::string(name));
        const bool outside = MinOver(e) < -1e-4f || MaxOver(e) > 1.0f + 1e-4f;
        // Equality tests both directions: a Back or Elastic curve that stays inside the range
        // fails as well.
        EXPECT_EQ(outside, swings);
    }
    // Back pulls away before it goes (In) and overshoots before it settles (Out).
    EXPECT_LT(MinOver(Ease::InBack), -0.05f);
    EXPECT_NEAR(MaxOver(Ease::InBack), 1.0f, 1e-6f);
    EXPECT_GT(MaxOver(Ease::OutBack), 1.05f);
    EXPECT_NEAR(MinOver(Ease::OutBack), 0.0f, 1e-6f);
}

TEST(Ease, CurvesWithoutSwingNeverGoBack) {
    for (Ease e : AllEases()) {
        const std::string_view name = EaseName(e);
        // Bounce stays within 0 to 1 but falls back between its bounces, so it is left out here
        // too.
        if (name.ends_with("Back") || name.ends_with("Elastic") || name.ends_with("Bounce")) continue;
        SCOPED_TRACE(std::string(name));
        float last = 0;
        for (int i = 1; i <= 1000; ++i) {
            const float v = Evaluate(e, float(i) / 1000);
            EXPECT_GE(v, last - 1e-6f);
            last = v;
        }
    }
}

TEST(Ease, OvershootAndAmplitudeSetHowFarTheySwing) {
    // MaxOver cannot return less than 1, so a result near 1 means no overshoot.
    EXPECT_NEAR(MaxOver(Ease::OutBack, {.overshoot = 0.0f}), 1.0f, 1e-6f);
    EXPECT_GT(MaxOver(Ease::OutBack, {.overshoot = 3.0f}), MaxOver(Ease::OutBack) + 0.05f);
    EXPECT_GT(MaxOver(Ease::OutElastic, {.amplitude = 1.5f}), MaxOver(Ease::OutElastic) + 0.05f);
    // The default 1.70158 is the classic ten per cent.
    EXPECT_NEAR(MaxOver(Ease::OutBack), 1.1f, 2e-3f);
}

TEST(Ease, NamesRoundTrip) {
    for (Ease e : AllEases()) EXPECT_EQ(EaseFromName(EaseName(e)), e);
    EXPECT_EQ(EaseFromName("OutQuad"), Ease::OutQuad);
    // Lookup is case-sensitive, and an unknown name gives an empty optional.
    EXPECT_FALSE(EaseFromName("outquad").has_value());
    EXPECT_FALSE(EaseFromName("").has_value());
}

}  // namespace
