#pragma once
// The progress bar of the tap-to-start menu: the current block of 20 levels as 18 level dots and 3
// challenge markers (at the block's start, middle and end). Passed levels and challenges are marked,
// and the dot (or marker) about to be played pulses.
#include <array>
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"

namespace tu {
class Image;
}

class LevelProgression : public tu::Component {
    TU_COMPONENT(LevelProgression)
public:
    // Our pictures are drawn shapes and emoji, so each look is a sprite and the tint it is drawn in.
    struct Look {
        std::string sprite;
        glm::vec4 color{1.0f};
    };

    std::array<tu::Ref<tu::Image>, 3> ChallangeLevels;  // block offsets 0, 10 and 20
    std::array<tu::Ref<tu::Image>, 18> NormalLevels;    // block slots 1-9 and 11-19
    Look LevelEmpty, LevelNow, LevelPassed;
    Look ChallengeEmpty, ChallengeNow, ChallengePassed, ChallengeFailed;
    tu::Sequence mySequence;

    static constexpr int BlockSize = 20;

    void SetProgression();
    // Shows the bar again when the block's challenges exist (the store and the challenge list hide it).
    void CheckActive();
    // Whether the block the saved progress is in has its challenges to show.
    static bool IsAvailable(int last);

private:
    static void Apply(tu::Image* image, const Look& look);
    Look ChallengePicture(int level) const;
    void Pulse(tu::Image& image);
};
