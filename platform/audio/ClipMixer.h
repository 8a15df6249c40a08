#pragma once
// An audio mixer that plays the clip bank's sounds on a mix bus. It does not own an output: the SDL device
// pulls the mix from its callback, and tests pull it with Render. Play, Stop and IsPlaying belong to the
// game thread; Render to the output's thread.
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipBank.h"
#include "platform/audio/MixBus.h"

namespace tu {

class ClipMixer : public AudioMixer {
public:
    ClipMixer();

    void Play(uint64_t source, const AudioClip& clip, float volume) override;
    void Stop(uint64_t source) override;
    // Playing until the mix has rendered the whole clip (counted in mixed frames, so a stalled output
    // keeps a voice playing, as a device would).
    bool IsPlaying(uint64_t source) const override;

    // Mixes the next `frames` frames into `out` (interleaved, `channels` copies of the mono mix).
    void Render(float* out, int frames, int channels) { mBus.Render(out, frames, channels); }
    const ClipBank& Bank() const { return mBank; }

private:
    struct Owner {
        uint64_t source = 0;
        bool used = false;
        uint64_t endFrame = 0;  // FramesRendered() at which the voice falls silent
    };
    int VoiceOf(uint64_t source) const;
    int ClaimVoice(uint64_t source);

    ClipBank mBank;
    MixBus mBus;
    std::array<Owner, MixBus::kVoices> mOwners{};
    std::set<std::string, std::less<>> mWarned;  // ids already reported, so a missing clip logs once
    bool mWarnedFull = false;
};

}  // namespace tu
