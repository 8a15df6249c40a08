#include "platform/audio/MixBus.h"

#include <algorithm>
#include <cmath>

namespace tu {

MixBus::MixBus(int sampleRate) {
    // The limiter lets go with a 100 ms time constant: slow enough not to pump on every wave, quick
    // enough that a loud burst does not duck the sound after it.
    mRelease = 1.0 - std::exp(-1.0 / (0.1 * double(std::max(sampleRate, 1))));
}

bool MixBus::Push(const Command& c) {
    const uint32_t head = mHead.load(std::memory_order_relaxed);
    if (head - mTail.load(std::memory_order_acquire) >= kRing) return false;
    mRing[head & (kRing - 1)] = c;
    mHead.store(head + 1, std::memory_order_release);
    return true;
}

bool MixBus::Play(int voice, std::span<const float> samples, float volume) {
    if (voice < 0 || voice >= kVoices) return false;
    Command c;
    c.kind = Command::Kind::Play;
    c.voice = voice;
    c.samples = samples.data();
    c.frames = uint32_t(samples.size());
    c.volume = volume;
    return Push(c);
}

bool MixBus::Stop(int voice) {
    if (voice < 0 || voice >= kVoices) return false;
    Command c;
    c.kind = Command::Kind::Stop;
    c.voice = voice;
    return Push(c);
}

void MixBus::Apply(const Command& c) {
    Voice& v = mVoices[size_t(c.voice)];
    // Whatever was sounding fades out; a sound already fading is dropped (a third sound within 5 ms).
    if (v.current.Active()) {
        v.fading = v.current;
        v.fading.fadeLeft = kFadeFrames;
    }
    v.current = {};
    if (c.kind == Command::Kind::Play && c.samples && c.frames > 0 && c.volume > 0.0f)
        v.current = Playhead{c.samples, c.frames, 0, c.volume, -1};
}

void MixBus::MixInto(Playhead& p, float* mix, int frames) {
    if (!p.Active()) return;
    const int n = int(std::min<uint32_t>(uint32_t(frames), p.frames - p.pos));
    const float* s = p.samples + p.pos;
    if (p.fadeLeft < 0) {
        for (int i = 0; i < n; ++i) mix[i] += p.gain * s[i];
    } else {
        // A linear ramp to zero, counted in frames so that it ends exactly at silence.
        const float step = p.gain / float(kFadeFrames);
        for (int i = 0; i < n && p.fadeLeft > 0; ++i, --p.fadeLeft) mix[i] += step * float(p.fadeLeft) * s[i];
    }
    p.pos += uint32_t(n);
}

void MixBus::Render(float* out, int frames, int channels) {
    if (!out || frames <= 0 || channels <= 0) return;
    const uint32_t head = mHead.load(std::memory_order_acquire);
    for (uint32_t tail = mTail.load(std::memory_order_relaxed); tail != head; ++tail) {
        Apply(mRing[tail & (kRing - 1)]);
        mTail.store(tail + 1, std::memory_order_release);
    }

    // Blocks on the stack: no allocation however large the device's buffer.
    constexpr int kBlock = 256;
    float mix[kBlock];
    for (int done = 0; done < frames; done += kBlock) {
        const int n = std::min(kBlock, frames - done);
        std::fill(mix, mix + n, 0.0f);
        for (Voice& v : mVoices) {
            MixInto(v.current, mix, n);
            MixInto(v.fading, mix, n);
        }
        // Soft limiter. For a peak p above the knee k the wanted output is k + (c - k) tanh((p - k) / (c -
        // k)), which follows p at the knee and never reaches the ceiling c; the gain is that over p. The gain
        // drops at once when a louder sample asks for less (so no sample ever exceeds c) and recovers
        // with the release constant.
        for (int i = 0; i < n; ++i) {
            const double p = std::fabs(mix[i]);
            double target = 1.0;
            if (p > kKnee)
                target = (kKnee + (kCeiling - kKnee) * std::tanh((p - kKnee) / (kCeiling - kKnee))) / p;
            if (target < mLimiterGain)
                mLimiterGain = target;
            else
                mLimiterGain += (target - mLimiterGain) * mRelease;
            const float y = float(mix[i] * mLimiterGain);
            float* frame = out + size_t(done + i) * size_t(channels);
            for (int ch = 0; ch < channels; ++ch) frame[ch] = y;
        }
    }
    mRendered.fetch_add(uint64_t(frames), std::memory_order_acq_rel);
}

}  // namespace tu
