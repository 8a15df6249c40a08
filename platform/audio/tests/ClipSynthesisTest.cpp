#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audio/ClipBank.h"
#include "platform/audio/ClipSynthesis.h"
#include "platform/audio/tests/Spectrum.h"
#include "platform/log/Log.h"

namespace tu {
namespace {

using test::BandFraction;
using test::Peak;
using test::Rms;
using test::Seconds;

const ClipBank& Bank() {
    static const ClipBank bank;
    return bank;
}

TEST(ClipBankTest, EveryClipIsAudibleFitsItsRecordAndStartsAndEndsWithoutAClick) {
    ASSERT_EQ(ClipBank::Clips().size(), 6u);
    for (const AudioClip& clip : ClipBank::Clips()) {
        SCOPED_TRACE(clip.id);
        std::span<const float> s = Bank().Samples(clip.id);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.size(), size_t(std::lround(double(clip.length) * ClipBank::kSampleRate)));
        EXPECT_GT(clip.length, 0.2f);
        EXPECT_LT(clip.length, 2.0f);
        const float peak = Peak(s);
        EXPECT_GT(peak, 0.5f);
        EXPECT_LT(peak, 1.0f);
        EXPECT_GT(Rms(s), 0.01);
        EXPECT_LT(std::fabs(s.front()), 0.05f);
        // The last 2 ms are silent, so a clip that runs out (or a voice stolen at its end) does not click.
        EXPECT_LT(Peak(s.last(96)), 1e-3f);
        std::printf("  %-14s %.3f s  peak %.3f  rms %.4f\n", clip.id.c_str(), clip.length, peak, Rms(s));
    }
}

TEST(ClipBankTest, RecordsAreFoundByIdAndAnUnknownIdIsAnEmptyClipWithAWarning) {
    for (std::string_view id : {ClipBank::kChainUp, ClipBank::kChainDown, ClipBank::kFailAction,
                                ClipBank::kChainFinish, ClipBank::kChainFinish2, ClipBank::kConfettiBomb}) {
        const AudioClip clip = ClipBank::Find(id);
        EXPECT_EQ(clip.id, id);
        EXPECT_EQ(Bank().Samples(id).size(),
                  size_t(std::lround(double(clip.length) * ClipBank::kSampleRate)));
    }
    LogCapture log;
    EXPECT_FALSE(ClipBank::Find("chain_sideways"));
    EXPECT_TRUE(log.Contains("chain_sideways"));
    EXPECT_TRUE(Bank().Samples("chain_sideways").empty());
}

TEST(ClipBankTest, SynthesisIsDeterministicAndEveryClipIsItsOwn) {
    const ClipBank again;
    for (const AudioClip& clip : ClipBank::Clips()) {
        std::span<const float> a = Bank().Samples(clip.id), b = again.Samples(clip.id);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size_bytes()), 0) << clip.id;
    }
    std::span<const float> up = Bank().Samples(ClipBank::kChainUp),
                           down = Bank().Samples(ClipBank::kChainDown);
    EXPECT_NE(std::memcmp(up.data(), down.data(), std::min(up.size_bytes(), down.size_bytes())), 0);
}

// Where each clip's energy must sit: the clinks and the chimes bright, the buzz low.
struct BandCase {
    std::string_view id;
    double from, to;  // seconds of the clip measured
    double lo, hi;    // Hz
    double atLeast;   // share of the energy in [lo, hi)
};

TEST(ClipBankTest, EachClipsEnergySitsInItsBand) {
    const BandCase cases[] = {
        {ClipBank::kChainUp, 0.0, 1.0, 1500, 24000, 0.95},
        {ClipBank::kChainDown, 0.0, 1.0, 1500, 24000, 0.95},
        {ClipBank::kFailAction, 0.0, 1.0, 0, 400, 0.85},
        {ClipBank::kFailAction, 0.0, 1.0, 0, 2000, 0.995},  // no rasp up high
        {ClipBank::kChainFinish, 0.0, 2.0, 1000, 24000, 0.98},
        {ClipBank::kChainFinish2, 0.0, 2.0, 1000, 24000, 0.98},
        {ClipBank::kConfettiBomb, 0.0, 0.05, 0, 400, 0.6},       // the pop is low
        {ClipBank::kConfettiBomb, 0.15, 2.0, 2500, 24000, 0.9},  // the sparkle is high
    };
    for (const BandCase& c : cases) {
        const double share = BandFraction(Seconds(Bank().Samples(c.id), c.from, c.to), c.lo, c.hi);
        EXPECT_GE(share, c.atLeast) << c.id << " " << c.lo << "-" << c.hi << " Hz";
        std::printf("  %-14s %.2f-%.2f s: %5.1f %% in %g-%g Hz\n", std::string(c.id).c_str(), c.from, c.to,
                    100.0 * share, c.lo, c.hi);
    }
}

TEST(ClipBankTest, ClinksDieAwayAndRiseOrFallInPitch) {
    for (std::string_view id : {ClipBank::kChainUp, ClipBank::kChainDown}) {
        SCOPED_TRACE(std::string(id));
        std::span<const float> s = Bank().Samples(id);
        // RMS over quarters: each quieter than the one before, the last nearly silent.
        const size_t q = s.size() / 4;
        double rms[4];
        for (int i = 0; i < 4; ++i) rms[i] = Rms(s.subspan(size_t(i) * q, q));
        for (int i = 1; i < 4; ++i) EXPECT_LT(rms[i], rms[i - 1]);
        EXPECT_LT(rms[3], 0.1 * rms[0]);
        // First knock against the last one: the strongest partial moves the way the rope end moves.
        const double first = test::PeakHz(Seconds(s, 0.0, 0.03));
        const double last = test::PeakHz(Seconds(s, 0.13, 0.22));
        std::printf("  %-10s quarter rms %.4f %.4f %.4f %.4f; first knock %.0f Hz, late %.0f Hz\n",
                    std::string(id).c_str(), rms[0], rms[1], rms[2], rms[3], first, last);
        if (id == ClipBank::kChainUp)
            EXPECT_GT(last, first * 1.1);
        else
            EXPECT_LT(last, first / 1.1);
    }
}

// Finish, shared by every clip: normalising and the closing fade, on buffers of known shape.
TEST(ClipSynthesisTest, FinishScalesToThePeakFadesTheEndAndLeavesSilenceAlone) {
    std::vector<float> ramp(480, 0.0f);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = (i % 2 ? -0.25f : 0.25f);
    synth::Finish(ramp, 0.8f, 0.001f);  // 48 frames of fade
    EXPECT_FLOAT_EQ(ramp[0], 0.8f);
    EXPECT_FLOAT_EQ(ramp[431], -0.8f);
    EXPECT_EQ(ramp.back(), 0.0f);
    EXPECT_LT(std::fabs(ramp[470]), 0.8f);
    EXPECT_GT(std::fabs(ramp[470]), 0.0f);

    std::vector<float> silent(100, 0.0f);
    synth::Finish(silent, 0.8f, 0.001f);
    for (float v : silent) EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace tu
