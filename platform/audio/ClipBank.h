#pragma once
// Every sound the game names, synthesised once at start-up. The clip records (id and length) are known
// without synthesising anything, so a headless run hands out the same records to its sound manager.
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tu {

class ClipBank {
public:
    static constexpr int kSampleRate = 48000;

    static constexpr std::string_view kChainUp = "chain_up";
    static constexpr std::string_view kChainDown = "chain_down";
    static constexpr std::string_view kFailAction = "fail_action";
    static constexpr std::string_view kChainFinish = "chain_finish";
    static constexpr std::string_view kChainFinish2 = "chain_finish2";
    static constexpr std::string_view kConfettiBomb = "confetti_bomb";

    // The records of every clip, in a fixed order; lengths in seconds match the synthesised samples.
    static std::span<const AudioClip> Clips();
    // The record named `id`. Unknown: a warning and the empty clip (which plays nothing).
    static AudioClip Find(std::string_view id);

    // Synthesises every clip (a few milliseconds of work).
    ClipBank();

    // Mono samples at kSampleRate, or an empty span for an unknown id.
    std::span<const float> Samples(std::string_view id) const;

private:
    std::vector<std::vector<float>> mSamples;  // in the order of Clips()
};

}  // namespace tu
