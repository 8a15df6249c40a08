/*
 * Turns one table of recipes into clip records and samples. The records are built once and shared,
 * without synthesising anything; the samples are rendered by each ClipBank object in its
 * constructor. Table, records and sample buffers share one index, so their order must stay the
 * same.
 */
#include "platform/audio/ClipBank.h"

#include <array>
#include <string>

#include "platform/audio/ClipSynthesis.h"
#include "platform/log/Log.h"

namespace tu {
namespace {

// Frame counts use the bank's rate and the synthesis uses its own; if they differed, pitch and
// length would be off.
static_assert(ClipBank::kSampleRate == synth::kSampleRate);

struct ClipRecipe {
    std::string_view id;
    int frames;
    // A plain function pointer, so the lambdas in the table cannot capture; seeds and flags are
    // written into their bodies.
    void (*make)(std::span<float>);
};

// Adding 0.5 rounds to the nearest frame, as the cast alone would cut off the fraction.
constexpr int Frames(double seconds) {
    return int(seconds * ClipBank::kSampleRate + 0.5);
}

// The finish clip is longer than the 1.2 s by which the sound manager overlaps its second part, so the
// second part starts 0.4 s in, just after the arpeggio's top note has sounded.
const std::array<ClipRecipe, 6> kRecipes = {{
    {ClipBank::kChainUp, Frames(0.34), [](std::span<float> o) { synth::ChainClink(o, true, 0x11u); }},
    {ClipBank::kChainDown, Frames(0.34), [](std::span<float> o) { synth::ChainClink(o, false, 0x12u); }},
    {ClipBank::kFailAction, Frames(0.25), [](std::span<float> o) { synth::SoftBuzz(o); }},
    {ClipBank::kChainFinish, Frames(1.60), [](std::span<float> o) { synth::RisingChime(o); }},
    {ClipBank::kChainFinish2, Frames(1.30), [](std::span<float> o) { synth::ChimeChord(o); }},
    {ClipBank::kConfettiBomb, Frames(1.20), [](std::span<float> o) { synth::ConfettiPop(o, 0x13u); }},
}};

// Lengths come from the rounded frame counts, not the seconds in the table, so they match the
// sample buffers.
const std::array<AudioClip, 6>& Records() {
    static const std::array<AudioClip, 6> records = [] {
        std::array<AudioClip, 6> r;
        for (size_t i = 0; i < kRecipes.size(); ++i)
            r[i] = AudioClip{std::string(kRecipes[i].id), float(kRecipes[i].frames) / ClipBank::kSampleRate};
        return r;
    }();
    return records;
}

int IndexOf(std::string_view id) {
    for (size_t i = 0; i < kRecipes.size(); ++i)
        if (kRecipes[i].id == id) return int(i);
    return -1;
}

}  // namespace

std::span<const AudioClip> ClipBank::Clips() {
    return Records();
}

AudioClip ClipBank::Find(std::string_view id) {
    const int i = IndexOf(id);
    if (i < 0) {
        Log::Warning("audio: no clip named \"", id, "\"; it will play nothing");
        // An empty clip tests false, and AudioSource::Play returns early on it.
        return {};
    }
    return Records()[size_t(i)];
}

ClipBank::ClipBank() {
    mSamples.reserve(kRecipes.size());
    for (const ClipRecipe& r : kRecipes) {
        // The buffer gets its full size, as silence, before the recipe runs, because a span cannot
        // grow.
        mSamples.emplace_back(size_t(r.frames), 0.0f);
        r.make(mSamples.back());
    }
}

// The span points into this bank and must not outlive it. An unknown id gives an empty span
// without the warning that Find logs.
std::span<const float> ClipBank::Samples(std::string_view id) const {
    const int i = IndexOf(id);
    if (i < 0) return {};
    return mSamples[size_t(i)];
}

}  // namespace tu
