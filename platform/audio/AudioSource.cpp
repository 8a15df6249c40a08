/*
 * Passes each call to whichever mixer is main at that moment, with the component's creation index
 * as its voice.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"

namespace tu {

void AudioSource::Play() {
    if (!clip) return;
    AudioMixer::Main().Play(VoiceId(), clip, std::clamp(volume, 0.0f, 1.0f));
}

void AudioSource::Stop() {
    AudioMixer::Main().Stop(VoiceId());
}

bool AudioSource::isPlaying() const {
    return AudioMixer::Main().IsPlaying(VoiceId());
}

}  // namespace tu
