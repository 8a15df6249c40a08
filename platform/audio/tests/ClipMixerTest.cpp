#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/ClipMixer.h"
#include "platform/audio/tests/Spectrum.h"
#include "platform/log/Log.h"

namespace tu {
namespace {

using test::Peak;

// The mix as the callback would produce it, pulled offline in device-sized blocks.
std::vector<float> Pull(ClipMixer& mixer, size_t frames, int channels = 1) {
    std::vector<float> out(frames * size_t(channels));
    for (size_t done = 0; done < frames; done += 256) {
        const int n = int(std::min<size_t>(256, frames - done));
        mixer.Render(out.data() + done * size_t(channels), n, channels);
    }
    return out;
}

float MaxDifference(std::span<const float> a, std::span<const float> b, float scaleB = 1.0f) {
    float m = 0.0f;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        m = std::max(m, std::fabs(a[i] - scaleB * b[i]));
    return m;
}

struct ClipMixerFixture : ::testing::Test {
    ClipMixer mixer;
    std::span<const float> Clip(std::string_view id) const { return mixer.Bank().Samples(id); }
};

TEST_F(ClipMixerFixture, ASourcePlaysItsClipAtItsVolume) {
    // Below the limiter's knee the bus is transparent: the mix is exactly the clip times the volume.
    for (float volume : {1.0f, 0.7f, 0.5f, 0.25f}) {
        SCOPED_TRACE(volume);
        mixer.Play(1, ClipBank::Find(ClipBank::kChainUp), volume);
        const std::vector<float> out = Pull(mixer, Clip(ClipBank::kChainUp).size());
        EXPECT_LT(MaxDifference(out, Clip(ClipBank::kChainUp), volume), 1e-6f);
        EXPECT_NEAR(Peak(out), volume * Peak(Clip(ClipBank::kChainUp)), 1e-6f);
        EXPECT_FALSE(mixer.IsPlaying(1));
    }
}

TEST_F(ClipMixerFixture, ANewSoundOnASourceCutsThePreviousOneWithinTheFade) {
    mixer.Play(1, ClipBank::Find(ClipBank::kChainFinish), 0.5f);
    Pull(mixer, 4800);
    mixer.Play(1, ClipBank::Find(ClipBank::kChainFinish2), 0.5f);
    const std::vector<float> out = Pull(mixer, 24000);
    std::span<const float> second = Clip(ClipBank::kChainFinish2);
    // During the fade both sound; afterwards only the new clip.
    EXPECT_GT(MaxDifference(std::span(out).first(MixBus::kFadeFrames), second, 0.5f), 1e-3f);
    EXPECT_LT(
        MaxDifference(std::span(out).subspan(MixBus::kFadeFrames), second.subspan(MixBus::kFadeFrames), 0.5f),
        1e-6f);
    // No step at the cut larger than the music itself makes.
    float step = 0.0f;
    for (size_t i = 1; i < 2 * MixBus::kFadeFrames; ++i)
        step = std::max(step, std::fabs(out[i] - out[i - 1]));
    EXPECT_LT(step, 0.5f);
    EXPECT_TRUE(mixer.IsPlaying(1));
}

TEST_F(ClipMixerFixture, SourcesMixOnTheirOwnVoices) {
    mixer.Play(1, ClipBank::Find(ClipBank::kFailAction), 0.5f);
    mixer.Play(2, ClipBank::Find(ClipBank::kChainFinish2), 0.5f);
    const std::vector<float> out = Pull(mixer, 12000);
    std::span<const float> a = Clip(ClipBank::kFailAction), b = Clip(ClipBank::kChainFinish2);
    float m = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) m = std::max(m, std::fabs(out[i] - 0.5f * (a[i] + b[i])));
    EXPECT_LT(m, 1e-6f);
    EXPECT_FALSE(mixer.IsPlaying(1));  // 0.25 s, all of it mixed
    EXPECT_TRUE(mixer.IsPlaying(2));
    EXPECT_FALSE(mixer.IsPlaying(3));
}

TEST_F(ClipMixerFixture, StopFadesOutAndFreesTheVoice) {
    mixer.Play(4, ClipBank::Find(ClipBank::kChainFinish2), 1.0f);
    Pull(mixer, 2000);
    mixer.Stop(4);
    EXPECT_FALSE(mixer.IsPlaying(4));
    const std::vector<float> out = Pull(mixer, 2000);
    EXPECT_GT(Peak(std::span(out).first(MixBus::kFadeFrames / 2)), 0.01f);
    EXPECT_EQ(Peak(std::span(out).subspan(MixBus::kFadeFrames)), 0.0f);
}

TEST_F(ClipMixerFixture, TheLimiterKeepsManyLoudVoicesWithinFullScale) {
    // Twenty sources (more than there are voices, so some are stolen), each at full volume: unlimited,
    // the sum would peak near 16 x 0.8.
    for (uint64_t s = 1; s <= 20; ++s) mixer.Play(s, ClipBank::Find(ClipBank::kConfettiBomb), 1.0f);
    const std::vector<float> out = Pull(mixer, Clip(ClipBank::kConfettiBomb).size(), 2);
    const float peak = Peak(out);
    EXPECT_LE(peak, MixBus::kCeiling + 1e-6f);
    EXPECT_GT(peak, MixBus::kKnee);  // limited, not silenced
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    std::printf("  20 confetti voices at full volume: bus peak %.4f\n", peak);
    // Once the burst has passed, the gain recovers: a quiet sound afterwards comes through untouched.
    Pull(mixer, 48000);
    mixer.Play(1, ClipBank::Find(ClipBank::kChainUp), 0.5f);
    const std::vector<float> after = Pull(mixer, 4800);
    EXPECT_LT(MaxDifference(after, Clip(ClipBank::kChainUp), 0.5f), 1e-3f);
}

TEST_F(ClipMixerFixture, EveryChannelCarriesTheMonoMix) {
    mixer.Play(1, ClipBank::Find(ClipBank::kChainDown), 0.5f);
    const std::vector<float> out = Pull(mixer, 4000, 2);
    for (size_t i = 0; i < 4000; ++i) ASSERT_EQ(out[2 * i], out[2 * i + 1]);
    EXPECT_LT(
        MaxDifference(std::vector<float>(out.begin(), out.begin() + 1), Clip(ClipBank::kChainDown), 0.5f),
        1e-6f);
}

// What the mixer does with what it was not built for.
struct BadPlayCase {
    const char* name;
    AudioClip clip;
    float volume;
    bool playing;        // afterwards, before anything is mixed
    const char* logged;  // a fragment of the warning, or nullptr
};

TEST_F(ClipMixerFixture, BadPlaysAreSilentLoggedAndNeverThrow) {
    const BadPlayCase cases[] = {
        {"unknown clip", {"theme_song", 3.0f}, 1.0f, true, "theme_song"},
        {"unknown clip, bad length", {"hum", -1.0f}, 1.0f, false, "hum"},
        {"empty clip", {}, 1.0f, false, nullptr},
        {"volume not a number", ClipBank::Find(ClipBank::kChainUp), std::nanf(""), true, "not a number"},
    };
    for (const BadPlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClipMixer fresh;
        LogCapture log;
        fresh.Play(9, c.clip, c.volume);
        EXPECT_EQ(fresh.IsPlaying(9), c.playing);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        EXPECT_EQ(Peak(Pull(fresh, 4800)), 0.0f);
    }
    // A missing clip is reported once, not on every play.
    LogCapture log;
    for (int i = 0; i < 3; ++i) mixer.Play(9, {"theme_song", 1.0f}, 1.0f);
    EXPECT_EQ(log.Count("theme_song"), 1u);
    // Too loud is full volume.
    mixer.Play(9, ClipBank::Find(ClipBank::kChainUp), 4.0f);
    EXPECT_LT(MaxDifference(Pull(mixer, 4800), Clip(ClipBank::kChainUp)), 1e-6f);
}

TEST_F(ClipMixerFixture, WhenTheOutputStallsCommandsAreDroppedWithOneWarningThenPlayResumes) {
    LogCapture log;
    for (int i = 0; i < 600; ++i) mixer.Play(uint64_t(i % 3), ClipBank::Find(ClipBank::kChainUp), 0.5f);
    EXPECT_EQ(log.Count("not draining"), 1u);
    Pull(mixer, 96000);  // the queued plays, and the limiter's recovery from their sum
    mixer.Play(1, ClipBank::Find(ClipBank::kChainDown), 0.5f);
    EXPECT_TRUE(mixer.IsPlaying(1));
    EXPECT_LT(MaxDifference(Pull(mixer, 4800), Clip(ClipBank::kChainDown), 0.5f), 1e-6f);
}

TEST(MixBusTest, TheGameThreadAndTheAudioThreadRunTogether) {
    // An output thread pulls as a device would while this thread plays and stops, retrying when the
    // ring is full (under the thread sanitizer this is the race check). Every command arrives, in order.
    const ClipBank bank;
    MixBus bus;
    std::atomic<bool> done{false};
    std::thread output([&] {
        std::vector<float> block(512);
        while (!done.load()) bus.Render(block.data(), 256, 2);
    });
    auto send = [](auto command) {
        while (!command()) std::this_thread::yield();
    };
    std::span<const float> up = bank.Samples(ClipBank::kChainUp), down = bank.Samples(ClipBank::kChainDown);
    for (int i = 0; i < 5000; ++i) {
        const int voice = i % 4;
        send([&] { return bus.Play(voice, i % 2 ? up : down, 0.3f); });
        if (i % 7 == 0) send([&] { return bus.Stop(voice); });
    }
    for (int v = 0; v < 4; ++v) send([&] { return bus.Stop(v); });
    done = true;
    output.join();
    std::vector<float> out(48000);
    bus.Render(out.data(), int(out.size()), 1);  // the last stops' fades, and the limiter's recovery
    EXPECT_EQ(Peak(std::span(out).subspan(MixBus::kFadeFrames)), 0.0f);

    std::span<const float> chord = bank.Samples(ClipBank::kChainFinish2);
    ASSERT_TRUE(bus.Play(1, chord, 0.5f));
    bus.Render(out.data(), 4800, 1);
    out.resize(4800);
    // Past the fade of whatever the last stops cut, only the new clip is left.
    EXPECT_LT(
        MaxDifference(std::span(out).subspan(MixBus::kFadeFrames), chord.subspan(MixBus::kFadeFrames), 0.5f),
        1e-5f);
    EXPECT_GT(bus.FramesRendered(), 48000u + 4800u);
}

// The sound manager's busiest moment, mixed offline and kept as a WAV for listening and measuring.
void WriteWav(const std::filesystem::path& path, std::span<const float> samples, uint16_t channels) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // 16-bit PCM
    u16(channels);
    u32(ClipBank::kSampleRate);
    u32(ClipBank::kSampleRate * 2u * channels);
    u16(uint16_t(2 * channels));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (float v : samples) u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
}

TEST_F(ClipMixerFixture, ALevelFinaleMixesCleanlyAndIsKeptAsAWav) {
    const uint64_t efx = 1, chain = 2;
    std::vector<float> mix;
    auto run = [&](double seconds) {
        const std::vector<float> part = Pull(mixer, size_t(seconds * ClipBank::kSampleRate), 2);
        mix.insert(mix.end(), part.begin(), part.end());
    };
    // Lift, drop, a refused tap, then the last rope finishes (the second finishing sound 1.2 s before the
    // first ends) and the confetti goes off over the finishing chord.
    mixer.Play(efx, ClipBank::Find(ClipBank::kChainUp), 0.5f);
    run(0.45);
    mixer.Play(efx, ClipBank::Find(ClipBank::kChainDown), 0.5f);
    run(0.45);
    mixer.Play(efx, ClipBank::Find(ClipBank::kFailAction), 0.7f);
    run(0.40);
    const AudioClip finish = ClipBank::Find(ClipBank::kChainFinish);
    mixer.Play(chain, finish, 1.0f);
    run(double(finish.length) - 1.2);
    mixer.Play(chain, ClipBank::Find(ClipBank::kChainFinish2), 1.0f);
    run(0.3);
    mixer.Play(efx, ClipBank::Find(ClipBank::kConfettiBomb), 1.0f);
    run(1.5);
    const float peak = Peak(mix);
    EXPECT_GT(peak, 0.5f);
    EXPECT_LE(peak, MixBus::kCeiling);
    EXPECT_EQ(Peak(std::span(mix).last(2 * 4800)), 0.0f);  // everything has ended
    const std::filesystem::path path = std::filesystem::path(AUDIO_ARTIFACT_DIR) / "level_finale.wav";
    WriteWav(path, mix, 2);
    EXPECT_EQ(std::filesystem::file_size(path), 44 + mix.size() * 2);
    for (const AudioClip& clip : ClipBank::Clips())
        WriteWav(std::filesystem::path(AUDIO_ARTIFACT_DIR) / (clip.id + ".wav"), Clip(clip.id), 1);
    std::printf("  %s: %.2f s, peak %.3f, rms %.4f\n", path.c_str(),
                double(mix.size() / 2) / ClipBank::kSampleRate, peak, test::Rms(mix));
}

}  // namespace
}  // namespace tu
