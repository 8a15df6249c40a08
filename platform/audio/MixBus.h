#pragma once
// The mix: a fixed set of voices summed in float, then a soft limiter. The game thread sends play and
// stop commands through a lock-free single-producer, single-consumer ring; Render drains the ring and
// mixes, touches no lock and allocates nothing, so SDL's audio callback can call it directly (and tests
// call the very same function offline).
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace tu {

class MixBus {
public:
    static constexpr int kVoices = 16;
    // A cut or stopped sound fades out over this many frames (5 ms at 48 kHz) instead of clicking.
    static constexpr int kFadeFrames = 240;
    // Below the knee the limiter is transparent; above it peaks bend smoothly towards the ceiling.
    static constexpr float kKnee = 0.8f;
    static constexpr float kCeiling = 0.98f;

    explicit MixBus(int sampleRate = 48000);

    // Game thread. `samples` must outlive the voice (the clip bank's buffers do). A new sound on a voice
    // cuts the previous one. False when the ring is full (the audio thread has stalled); nothing queued.
    bool Play(int voice, std::span<const float> samples, float volume);
    bool Stop(int voice);

    // Audio thread (or a test): mixes `frames` frames, writing the same mono mix to each of `channels`
    // interleaved channels.
    void Render(float* out, int frames, int channels);

    // Frames mixed so far; any thread.
    uint64_t FramesRendered() const { return mRendered.load(std::memory_order_acquire); }

private:
    struct Command {
        enum class Kind : uint8_t { Play, Stop } kind = Kind::Stop;
        int voice = 0;
        const float* samples = nullptr;
        uint32_t frames = 0;
        float volume = 0.0f;
    };
    struct Playhead {
        const float* samples = nullptr;
        uint32_t frames = 0;
        uint32_t pos = 0;
        float gain = 0.0f;
        int fadeLeft = -1;  // frames until silent while fading out; -1 while playing normally
        bool Active() const { return samples && pos < frames && gain > 0.0f && fadeLeft != 0; }
    };
    struct Voice {
        Playhead current;
        Playhead fading;  // the sound just cut, on its way out
    };

    bool Push(const Command& c);
    void Apply(const Command& c);
    static void MixInto(Playhead& p, float* mix, int frames);

    static constexpr uint32_t kRing = 256;  // a power of two
    std::array<Command, kRing> mRing{};
    std::atomic<uint32_t> mHead{0};  // written by the game thread
    std::atomic<uint32_t> mTail{0};  // written by the audio thread

    std::array<Voice, kVoices> mVoices{};
    // In double: a float gain creeping back to 1 by a 2e-4 fraction a frame stalls 1e-4 short of it.
    double mLimiterGain = 1.0;
    double mRelease;  // per-frame approach of the limiter gain back towards its target
    std::atomic<uint64_t> mRendered{0};
};

}  // namespace tu
