#pragma once
// The headless audio device: nothing is heard, but every play is recorded so tests can read what the
// game played, and a voice counts as playing for its clip's length of real time.
#include <cstddef>
#include <deque>
#include <unordered_map>

#include "platform/audio/AudioMixer.h"

namespace tu {

class NullAudioDevice : public AudioMixer {
public:
    struct Played {
        uint64_t source = 0;
        AudioClip clip;
        float volume = 1.0f;
        double at = 0.0;  // real seconds since start-up
    };
    static constexpr size_t kHistory = 64;

    void Play(uint64_t source, const AudioClip& clip, float volume) override;
    void Stop(uint64_t source) override;
    bool IsPlaying(uint64_t source) const override;

    // The last kHistory plays, oldest first.
    const std::deque<Played>& Recent() const { return mRecent; }
    size_t PlayCount() const { return mPlayCount; }
    void Clear();

    static NullAudioDevice& Shared();

private:
    std::deque<Played> mRecent;
    std::unordered_map<uint64_t, double> mVoiceEnds;  // real time at which each voice falls silent
    size_t mPlayCount = 0;
};

}  // namespace tu
