/*
 * Replaces sound output with bookkeeping: Play stamps an end time per source, IsPlaying compares
 * it with the main clock, and Stop forgets it.
 */
#include "platform/audio/NullAudioDevice.h"

#include "platform/time/Clock.h"

namespace tu {

void NullAudioDevice::Play(uint64_t source, const AudioClip& clip, float volume) {
    const double now = Clock::Main().realtimeSinceStartup();
    mRecent.push_back(Played{source, clip, volume, now});
    if (mRecent.size() > kHistory) mRecent.pop_front();
    ++mPlayCount;
    // Overwriting the entry lets a new sound cut the old: a 0.5 s clip played over a 2 s one ends
    // at now + 0.5.
    mVoiceEnds[source] = now + clip.length;
}

void NullAudioDevice::Stop(uint64_t source) {
    mVoiceEnds.erase(source);
}

bool NullAudioDevice::IsPlaying(uint64_t source) const {
    auto it = mVoiceEnds.find(source);
    return it != mVoiceEnds.end() && Clock::Main().realtimeSinceStartup() < it->second;
}

void NullAudioDevice::Clear() {
    mRecent.clear();
    mVoiceEnds.clear();
    mPlayCount = 0;
}

NullAudioDevice& NullAudioDevice::Shared() {
    static NullAudioDevice device;
    return device;
}

}  // namespace tu
