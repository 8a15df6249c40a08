#pragma once
// Where audio sources send their sounds. The frame loop installs a device (SDL when windowed, the null
// device when headless); with none installed, the null device's shared instance is used.
#include <cstdint>

#include "platform/audio/AudioClip.h"

namespace tu {

class AudioMixer {
public:
    virtual ~AudioMixer() = default;

    // Starts `clip` on the voice of `source` (one voice per source: a new sound cuts the previous one).
    virtual void Play(uint64_t source, const AudioClip& clip, float volume) = 0;
    virtual void Stop(uint64_t source) = 0;
    virtual bool IsPlaying(uint64_t source) const = 0;

    static AudioMixer& Main();
    // nullptr restores the default null device.
    static void SetMain(AudioMixer* mixer);
};

}  // namespace tu
