/*
 * Keeps the current mixer as a borrowed pointer: whoever installs one must call SetMain(nullptr)
 * before destroying it.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/NullAudioDevice.h"

namespace tu {

namespace {
AudioMixer* gMain = nullptr;
}

AudioMixer& AudioMixer::Main() {
    return gMain ? *gMain : NullAudioDevice::Shared();
}

void AudioMixer::SetMain(AudioMixer* mixer) {
    gMain = mixer;
}

}  // namespace tu
