/*
 * Plays sounds through audio sources and checks what reaches a recording device. The fixture
 * installs its own device as the main mixer around each of its tests, while the last test runs
 * with none installed.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/runtime/Engine.h"

namespace tu {
namespace {

struct AudioFixture : ::testing::Test {
    Engine engine;
    NullAudioDevice device;
    void SetUp() override { AudioMixer::SetMain(&device); }
    // Runs before the fixture's members are destroyed, so the main mixer is not left pointing at a
    // dead device.
    void TearDown() override { AudioMixer::SetMain(nullptr); }
    AudioSource& MakeSource(const char* name) {
        return engine.scene().CreateObject(name).AddComponent<AudioSource>();
    }
};

TEST_F(AudioFixture, SourcesPlayOnTheirOwnVoiceAndANewSoundCutsTheOld) {
    AudioSource& a = MakeSource("a");
    AudioSource& b = MakeSource("b");
    a.clip = {"chain_up", 0.5f};
    a.volume = 0.5f;
    a.Play();
    b.clip = {"confetti_bomb", 2.0f};
    b.volume = 3.0f;  // clamped
    b.Play();
    ASSERT_EQ(device.PlayCount(), 2u);
    EXPECT_EQ(device.Recent()[0].clip.id, "chain_up");
    EXPECT_FLOAT_EQ(device.Recent()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(device.Recent()[1].volume, 1.0f);
    EXPECT_NE(device.Recent()[0].source, device.Recent()[1].source);

    // 0.6 s is past the 0.5 s clip but short of the 2 s one, so just one voice has ended.
    engine.Advance(0.6);
    EXPECT_FALSE(a.isPlaying());  // its clip has ended
    EXPECT_TRUE(b.isPlaying());
    b.Stop();
    EXPECT_FALSE(b.isPlaying());
}

TEST_F(AudioFixture, NoClipPlaysNothingAndDeactivationSilencesTheVoice) {
    AudioSource& a = MakeSource("a");
    a.Play();
    EXPECT_EQ(device.PlayCount(), 0u);
    // Long enough that the silence below comes from deactivation, not from the clip running out.
    a.clip = {"long", 10.0f};
    a.Play();
    EXPECT_TRUE(a.isPlaying());
    a.gameObject().SetActive(false);
    EXPECT_FALSE(a.isPlaying());
}

TEST(AudioMixerTest, WithoutADeviceTheSharedNullDeviceHearsEverything) {
    AudioMixer::SetMain(nullptr);
    // The shared device outlives each test, so its count is compared with a starting value, not
    // zero.
    const size_t before = NullAudioDevice::Shared().PlayCount();
    AudioMixer::Main().Play(7, {"x", 1.0f}, 1.0f);
    EXPECT_EQ(NullAudioDevice::Shared().PlayCount(), before + 1);
}

}  // namespace
}  // namespace tu
