#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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
