#pragma once
// The game's sounds, each made from a few lines of maths so that the game ships no sample files.
// Every function fills a mono buffer at kSampleRate whose size the caller chose (the clip's length);
// a seeded generator makes the same buffer bit for bit on one build.
#include <cstdint>
#include <span>

namespace tu::synth {

inline constexpr int kSampleRate = 48000;

// A short run of chain links knocking together; `up` rises in pitch (a rope end lifted), else falls.
void ChainClink(std::span<float> out, bool up, uint64_t seed);
// A soft, low refusal buzz.
void SoftBuzz(std::span<float> out);
// A bright arpeggio that climbs an octave: the start of a finished rope.
void RisingChime(std::span<float> out);
// The high chord that rings after the arpeggio.
void ChimeChord(std::span<float> out);
// A soft pop followed by a tail of tiny sparkles.
void ConfettiPop(std::span<float> out, uint64_t seed);

// Scales `out` so that its peak is `peak`, and fades the last `fadeSeconds` to zero so that a clip that
// ends (or is cut at its end) never clicks. A silent buffer stays silent.
void Finish(std::span<float> out, float peak, float fadeSeconds);

}  // namespace tu::synth
