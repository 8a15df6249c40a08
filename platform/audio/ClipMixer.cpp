#include "platform/audio/ClipMixer.h"

#include <cmath>

#include "platform/log/Log.h"

namespace tu {

ClipMixer::ClipMixer() : mBus(ClipBank::kSampleRate) {}

int ClipMixer::VoiceOf(uint64_t source) const {
    for (size_t i = 0; i < mOwners.size(); ++i)
        if (mOwners[i].used && mOwners[i].source == source) return int(i);
    return -1;
}

int ClipMixer::ClaimVoice(uint64_t source) {
    if (int v = VoiceOf(source); v >= 0) return v;
    // A free voice, else one whose sound has ended, else the one that ends soonest: the scene has a
    // handful of sources, so stealing only happens when many objects play at once.
    const uint64_t now = mBus.FramesRendered();
    int best = 0;
    for (size_t i = 0; i < mOwners.size(); ++i) {
        const Owner& o = mOwners[i];
        if (!o.used || o.endFrame <= now) {
            best = int(i);
            break;
        }
        if (o.endFrame < mOwners[size_t(best)].endFrame) best = int(i);
    }
    mOwners[size_t(best)] = Owner{source, true, now};
    return best;
}

void ClipMixer::Play(uint64_t source, const AudioClip& clip, float volume) {
    if (!(volume >= 0.0f)) {
        Log::Warning("audio: volume ", volume, " for \"", clip.id, "\" is not a number; playing silently");
        volume = 0.0f;
    }
    volume = std::fmin(volume, 1.0f);
    const int voice = ClaimVoice(source);
    std::span<const float> samples = mBank.Samples(clip.id);
    uint64_t frames = samples.size();
    if (samples.empty() && clip) {
        // Not one of ours: silent, but the voice is still cut and counts as playing for the clip's length,
        // as it would headless.
        if (mWarned.insert(clip.id).second)
            Log::Warning("audio: no synthesised clip \"", clip.id, "\"; it plays silently");
        frames = std::isfinite(clip.length) && clip.length > 0.0f
                     ? uint64_t(double(clip.length) * ClipBank::kSampleRate)
                     : 0;
    }
    Owner& owner = mOwners[size_t(voice)];
    if (!mBus.Play(voice, samples, volume)) {
        if (!mWarnedFull) Log::Warning("audio: the mixer is not draining its commands; sounds are dropped");
        mWarnedFull = true;
        owner.endFrame = 0;
        return;
    }
    owner.endFrame = mBus.FramesRendered() + frames;
}

void ClipMixer::Stop(uint64_t source) {
    const int voice = VoiceOf(source);
    if (voice < 0) return;
    mBus.Stop(voice);
    mOwners[size_t(voice)] = Owner{};
}

bool ClipMixer::IsPlaying(uint64_t source) const {
    const int voice = VoiceOf(source);
    return voice >= 0 && mBus.FramesRendered() < mOwners[size_t(voice)].endFrame;
}

}  // namespace tu
