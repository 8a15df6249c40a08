/*
 * Plays the puzzle's effects on two sources, chainSource for the finishing pair and efxSource for
 * the rest. The effect methods set their volume and pass a clip to PlaySingle, which checks
 * soundOn at that moment. OpenCloseSound flips and stores that switch.
 */
#include "puzzle/SoundManager.h"

#include <algorithm>

#include "economy/PlayerPreferences.h"
#include "platform/audio/AudioSource.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tasks/DelayUtility.h"
#include "services/PangolinConnection.h"

void SoundManager::OnCreate() {
    // With no preferences instance yet, soundOn keeps its default of true.
    if (PlayerPreferences* prefs = PlayerPreferences::instance) soundOn = prefs->GetSound();
}

void SoundManager::PlaySingle(const tu::AudioClip& clip, tu::AudioSource* source) {
    if (!soundOn || !source) return;
    source->clip = clip;
    source->Play();
}

void SoundManager::PlayChainUp() {
    if (efxSource) efxSource->volume = 0.5f;
    PlaySingle(chainUp, efxSource.get());
}

void SoundManager::PlayChainDown() {
    if (efxSource) efxSource->volume = 0.5f;
    PlaySingle(chainDown, efxSource.get());
}

void SoundManager::PlayFailAction() {
    if (efxSource) efxSource->volume = 0.7f;
    PlaySingle(failAction, efxSource.get());
}

void SoundManager::PlayConfettiBomb() {
    if (efxSource) efxSource->volume = 1.0f;
    PlaySingle(confettiBomb, efxSource.get());
}

void SoundManager::PlayChainFinish() {
    PlaySingle(chainFinish, chainSource.get());
    // A 3.0 s clip gives a delay of 1.8 s; one of 1.0 s would give -0.2, so it is raised to 0.
    const double delay = std::max(0.0, double(chainFinish.length) - kChainFinishOverlap);
    // Going through PlaySingle tests soundOn again when the delay ends, so switching off in
    // between silences the second clip.
    tu::DelayUtility::DelayedAction(
        *this, [this] { PlaySingle(chainFinish2, chainSource.get()); }, delay, true);
}

void SoundManager::OpenCloseSound() {
    // Reported before the flip, so soundOn still holds the old state here.
    if (soundOn)
        PangolinConnection::SoundDisabled();
    else
        PangolinConnection::SoundEnabled();
    soundOn = !soundOn;
    // Off means silent now, not after the sound that is playing has run out.
    if (!soundOn) {
        if (efxSource) efxSource->Stop();
        if (chainSource) chainSource->Stop();
    }
    if (PlayerPreferences* prefs = PlayerPreferences::instance)
        prefs->SetSound(soundOn);
    else
        PlayerPreferences::Prefs().SetInt(PlayerPreferences::soundString, soundOn ? 1 : 0);
}
