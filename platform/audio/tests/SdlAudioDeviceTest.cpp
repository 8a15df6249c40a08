#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/log/Log.h"

namespace tu {
namespace {

// Waits (up to a generous limit, so a loaded machine does not fail the test) until `done` holds.
template <typename F>
bool WaitFor(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// SDL's dummy driver runs the real callback thread without a sound card, so this is the device end to end.
TEST(SdlAudioDeviceTest, OpensOnTheDummyDriverPlaysThroughTheCallbackAndCloses) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (int round = 0; round < 2; ++round) {  // closing leaves SDL ready to open again
        SCOPED_TRACE(round);
        std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open();
        ASSERT_TRUE(device);
        EXPECT_EQ(device->channels(), 2);
        const AudioClip clip = ClipBank::Find(ClipBank::kChainUp);
        device->Play(1, clip, 0.5f);
        EXPECT_TRUE(device->IsPlaying(1));
        // Only the callback can finish the voice: the mix counts the frames it has rendered.
        EXPECT_TRUE(WaitFor([&] { return !device->IsPlaying(1); }));
        device->Play(2, ClipBank::Find(ClipBank::kChainFinish), 1.0f);
        EXPECT_TRUE(device->IsPlaying(2));
        device.reset();  // closes with a voice still sounding
    }
}

// SDL's disk driver writes what the callback produced to a file: the clip must arrive there intact, on both
// channels, at its volume.
TEST(SdlAudioDeviceTest, TheCallbacksOutputIsTheClipAtItsVolume) {
    // One file per process: test runs side by side on one machine must not share (or delete) it.
    const std::filesystem::path raw = std::filesystem::temp_directory_path() /
                                      ("twistup_audio_disk_test_" + std::to_string(::getpid()) + ".raw");
    std::filesystem::remove(raw);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::vector<float> clip;
    {
        std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open();
        ASSERT_TRUE(device);
        std::span<const float> s = device->Bank().Samples(ClipBank::kChainDown);
        clip.assign(s.begin(), s.end());
        device->Play(1, ClipBank::Find(ClipBank::kChainDown), 0.5f);
        EXPECT_TRUE(WaitFor([&] { return !device->IsPlaying(1); }));
        // The driver writes a buffer after the callback has filled it: wait for a few more on disk.
        const uintmax_t want = (clip.size() + 8 * SdlAudioDevice::kBufferFrames) * 2 * sizeof(float);
        EXPECT_TRUE(
            WaitFor([&] { return std::filesystem::exists(raw) && std::filesystem::file_size(raw) >= want; }));
    }
    std::ifstream f(raw, std::ios::binary);
    std::vector<float> out;
    for (float v; f.read(reinterpret_cast<char*>(&v), sizeof v);) out.push_back(v);
    std::filesystem::remove(raw);
    ASSERT_GE(out.size(), 2 * clip.size());
    size_t first = 0;
    while (first < out.size() && out[first] == 0.0f) ++first;
    first -= first % 2;  // the start of a frame
    ASSERT_LE(first + 2 * clip.size(), out.size());
    // The clip's first samples may be exactly zero: line up its first non-zero sample with the output's.
    size_t lead = 0;
    while (lead < clip.size() && clip[lead] == 0.0f) ++lead;
    float channels = 0.0f, diff = 0.0f;
    for (size_t i = lead; i < clip.size(); ++i) {
        const size_t j = first + 2 * (i - lead);
        channels = std::max(channels, std::fabs(out[j] - out[j + 1]));
        diff = std::max(diff, std::fabs(out[j] - 0.5f * clip[i]));
    }
    EXPECT_EQ(channels, 0.0f);
    EXPECT_LT(diff, 1e-6f);
    unsetenv("SDL_DISKAUDIOFILE");
}

TEST(SdlAudioDeviceTest, WithoutAUsableDriverTheAppGetsTheNullDeviceAndOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    LogCapture log;
    std::unique_ptr<AudioMixer> mixer = OpenSdlAudioOrNull();
    ASSERT_TRUE(mixer);
    auto* null = dynamic_cast<NullAudioDevice*>(mixer.get());
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("null device"));
    null->Play(3, ClipBank::Find(ClipBank::kFailAction), 0.7f);
    EXPECT_EQ(null->PlayCount(), 1u);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<AudioMixer> real = OpenSdlAudioOrNull();
    EXPECT_NE(dynamic_cast<SdlAudioDevice*>(real.get()), nullptr);
}

}  // namespace
}  // namespace tu
