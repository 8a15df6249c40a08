/*
 * Plays the puzzle's sounds, vibrations, puffs and slow motion and checks what comes out: a null
 * audio device logs the sounds, the global haptics object logs the pulses, and the pooled copies
 * show the puffs. Time moves only when a test advances the engine, so gaps can be checked to a
 * frame. The fixture's device is the main mixer only while its test runs.
 */
#include <gtest/gtest.h>

#include "PuzzleScene.h"
#include "economy/PlayerPreferences.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/graphics/Renderers.h"
#include "platform/prefs/PreferenceStore.h"
#include "puzzle/SlowmoToggler.h"

using namespace puzzletest;

namespace {

struct FeedbackFixture : ::testing::Test {
    PuzzleScene s;
    tu::NullAudioDevice audio;
    void SetUp() override { tu::AudioMixer::SetMain(&audio); }
    // The device is a member of this fixture, so the mixer has to let go of it before it is
    // destroyed.
    void TearDown() override { tu::AudioMixer::SetMain(nullptr); }
    std::vector<tu::HapticPattern> Pulses() const {
        const auto& r = tu::Haptics::Global().Recent();
        return {r.begin(), r.end()};
    }
};

TEST_F(FeedbackFixture, SoundsGoThroughTheirSourcesWithTheirVolumesAndNotWhenOff) {
    // The number in a clip is its length in seconds; the volumes 0.5 and 0.7 checked below come
    // from the sound manager.
    s.sound->chainUp = {"chain_up", 0.3f};
    s.sound->failAction = {"fail", 0.3f};
    s.sound->PlayChainUp();
    s.sound->PlayFailAction();
    ASSERT_EQ(audio.PlayCount(), 2u);
    EXPECT_FLOAT_EQ(audio.Recent()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(audio.Recent()[1].volume, 0.7f);

    s.sound->OpenCloseSound();
    EXPECT_EQ(PlayerPreferences::Prefs().GetInt("SOUND", -1), 0);
    s.sound->PlayChainUp();
    EXPECT_EQ(audio.PlayCount(), 2u);
    s.sound->OpenCloseSound();
    EXPECT_EQ(PlayerPreferences::Prefs().GetInt("SOUND", -1), 1);
}

TEST_F(FeedbackFixture, TheSecondFinishingSoundOverlapsTheFirstByOnePointTwoSeconds) {
    struct Case {
        float length;
        double gap;
    };
    // The second sound starts 1.2 s before the first ends: 3.0 - 1.2 = 1.8 s. For the 0.5 s clip
    // that would be -0.7 s, so both start together.
    for (const Case c : {Case{3.0f, 1.8}, Case{0.5f, 0.0}}) {
        SCOPED_TRACE(c.length);
        audio.Clear();
        s.sound->chainFinish = {"finish", c.length};
        s.sound->chainFinish2 = {"finish2", 1.0f};
        s.sound->PlayChainFinish();
        s.engine.Advance(c.gap + 0.05);
        ASSERT_EQ(audio.PlayCount(), 2u);
        EXPECT_EQ(audio.Recent()[1].clip.id, "finish2");
        EXPECT_NEAR(audio.Recent()[1].at - audio.Recent()[0].at, c.gap, 1.0 / 60 + 1e-9);
    }
}

TEST_F(FeedbackFixture, APowerOffPatternIsCutByTheNextAndHapticsOffPlaysNothing) {
    s.haptics->PlayPowerOff();
    s.engine.Advance(0.2);
    s.haptics->PlayPowerOff();
    // The first pattern is cut at 0.2 s, before its warning is due at 0.45 s; the second reaches
    // its own, so one warning follows two failures.
    s.engine.Advance(0.6);
    using P = tu::HapticPattern;
    EXPECT_EQ(Pulses(), (std::vector<P>{P::Failure, P::Failure, P::Warning}));

    s.haptics->OpenCloseHaptic();
    EXPECT_EQ(PlayerPreferences::Prefs().GetInt("Vibrations", -1), 0);
    tu::Haptics::Global().Clear();
    s.haptics->PlayPowerOff();
    s.haptics->PlayWarning();
    s.engine.Advance(0.6);
    EXPECT_TRUE(Pulses().empty());

    tu::GameObject& on = s.scene.CreateObject("On");
    tu::GameObject& off = s.scene.CreateObject("Off");
    s.haptics->VibrationsOnButton = &on;
    s.haptics->VibrationsOffButton = &off;
    s.haptics->OpenCloseHapticAndroid();
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());
    EXPECT_EQ(PlayerPreferences::Prefs().GetInt("Vibrations", -1), 1);
}

TEST_F(FeedbackFixture, TheSeventhPuffWithinOnePointFiveSecondsIsSkipped) {
    tu::GameObject& puff = s.scene.CreateObject("Puff");
    puff.SetActive(false);
    puff.AddComponent<tu::ParticleEffect>();
    EffectManager& effects = s.scene.Find("Managers")->AddComponent<EffectManager>();
    effects.mPufEffect = &puff;
    effects.Initialize(s.gm, s.solverObject);
    s.gm->EffectManager = &effects;
    const auto active = [&] {
        int n = 0;
        for (const auto& o : effects.mPufEffectPool.Objects()) n += o->activeSelf();
        return n;
    };
    // The last request comes 0.6 s after the first, when no copy has gone back yet. Copy 5 staying
    // at x = 5 shows that the seventh request did not take it over.
    for (int i = 0; i < 7; ++i) {
        effects.GetPufEffect({float(i), 0.0f, 0.0f});
        s.engine.Advance(0.1);
    }
    EXPECT_EQ(active(), 6);
    EXPECT_EQ(effects.mPufEffectPool.Objects()[5]->transform().position().x, 5.0f);
    EXPECT_TRUE(effects.mPufEffectPool.Objects()[0]->GetComponent<tu::ParticleEffect>()->isPlaying());
    s.engine.Advance(1.0);  // the first copies have gone back
    EXPECT_LT(active(), 6);
    // About 1.7 s after the first request its copy is free again, and the pool reuses that one.
    effects.GetPufEffect({9.0f, 0.0f, 0.0f});
    EXPECT_EQ(effects.mPufEffectPool.Objects()[0]->transform().position().x, 9.0f);
}

TEST_F(FeedbackFixture, SlowMotionQuartersGameTime) {
    SlowmoToggler& slow = s.scene.Find("Managers")->AddComponent<SlowmoToggler>();
    slow.Slowmo(true);
    const double before = s.engine.clock().time();
    s.engine.Advance(1.0);
    // The 0.02 s allows for slightly more than one frame.
    EXPECT_NEAR(s.engine.clock().time() - before, 0.25, 0.02);
    slow.Slowmo(false);
    EXPECT_EQ(s.engine.clock().timeScale(), 1.0);
}

}  // namespace
