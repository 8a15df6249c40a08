#pragma once
// A voice in the scene: a clip, a volume, play and stop. Sounds go to the installed mixer.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace tu {

class AudioSource : public Component {
    TU_COMPONENT(AudioSource)
public:
    AudioClip clip;
    float volume = 1.0f;  // 0..1; values outside are clamped when played

    // Plays `clip` from its start, cutting whatever this source played before. No clip: nothing.
    void Play();
    void Stop();
    bool isPlaying() const;

protected:
    void OnDisable() override { Stop(); }

private:
    uint64_t VoiceId() const { return creationIndex(); }
};

}  // namespace tu
