/*
 * Plays patterns on local Haptics objects, not the shared instance, so no test sees another's
 * state. The tests cover the bounded history, the peak and fade of single pulses, and what
 * overlapping pulses and unusable time steps do to the shake.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/haptics/Haptics.h"
#include "platform/log/Log.h"

namespace tu {
namespace {

using P = HapticPattern;

TEST(Haptics, RemembersTheLastPatternsInOrder) {
    Haptics h;
    const P cycle[] = {P::Success, P::Warning, P::Failure, P::MediumImpact, P::Failure};
    std::vector<P> played;
    // 23 plays against a history of 16: the first seven must have been dropped.
    for (int i = 0; i < 23; ++i) {
        played.push_back(cycle[i % 5]);
        h.Play(played.back());
    }
    EXPECT_EQ(h.PlayCount(), 23u);
    ASSERT_EQ(h.Recent().size(), Haptics::kHistory);
    EXPECT_TRUE(std::equal(h.Recent().begin(), h.Recent().end(), played.end() - Haptics::kHistory));

    LogCapture log;
    // A value outside the enum must be logged and must not count as played.
    h.Play(static_cast<P>(42));
    EXPECT_EQ(h.PlayCount(), 23u);
    EXPECT_TRUE(log.Contains("unknown pattern"));

    h.Clear();
    EXPECT_TRUE(h.Recent().empty());
    EXPECT_EQ(h.CameraShake(), 0.0f);
}

TEST(Haptics, EachPulseShakesTheCameraBrieflyAndALittle) {
    // Listed from weakest to strongest, because each peak is compared with the one before it.
    const P byStrength[] = {P::MediumImpact, P::Success, P::Warning, P::Failure};
    float weaker = 0.0f;
    for (P p : byStrength) {
        SCOPED_TRACE(ToString(p));
        Haptics h;
        h.Play(p);
        const float peak = h.CameraShake();
        EXPECT_GT(peak, weaker) << "stronger patterns shake more";
        EXPECT_LT(peak, 0.05f) << "a shake, not an earthquake";
        weaker = peak;

        float last = peak;
        for (int frame = 0; frame < 15; ++frame) {  // 0.25 s at 60 fps
            h.Update(1.0f / 60.0f);
            // Not strictly less: the weaker pulses reach zero before the 15 frames are over and
            // then stay there.
            EXPECT_LE(h.CameraShake(), last);
            last = h.CameraShake();
        }
        EXPECT_EQ(h.CameraShake(), 0.0f) << "gone within " << Haptics::kFadeSeconds << " s";
    }
}

TEST(Haptics, AWeakPulseDoesNotCutAStrongShakeShort) {
    Haptics h;
    h.Play(P::Failure);
    // Takes 0.02 * 0.14 = 0.0028 off 0.035, leaving about 0.032, still well above the 0.012 of
    // MediumImpact.
    h.Update(0.02f);
    const float strong = h.CameraShake();
    h.Play(P::MediumImpact);
    EXPECT_EQ(h.CameraShake(), strong);

    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) h.Update(bad);
    EXPECT_EQ(h.CameraShake(), strong) << "no time passing means no fading";
    h.Update(10.0f);
    EXPECT_EQ(h.CameraShake(), 0.0f);
}

}  // namespace
}  // namespace tu
