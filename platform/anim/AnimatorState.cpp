/*
 * Builds up a state's tracks and measures the clip from them. Both add methods return a reference
 * into the same vector, so adding another track can leave an earlier reference dangling.
 */
#include "platform/anim/AnimatorState.h"

#include <algorithm>

namespace tu {

AnimationTrack& AnimatorState::AddTrack(std::string path, AnimatedProperty property,
                                        std::vector<AnimationKey> keys) {
    tracks.push_back(AnimationTrack{std::move(path), property, std::move(keys), false, {}});
    return tracks.back();
}

AnimationTrack& AnimatorState::AddCustomTrack(std::string path, AnimationBinder bind,
                                              std::vector<AnimationKey> keys) {
    tracks.push_back(
        AnimationTrack{std::move(path), AnimatedProperty::Custom, std::move(keys), false, std::move(bind)});
    return tracks.back();
}

// Looks at the last key of each track only, so it relies on keys being in time order; with no keys
// at all the length is 0.
double AnimatorState::Length() const {
    double length = 0;
    for (const AnimationTrack& t : tracks)
        if (!t.keys.empty()) length = std::max(length, t.keys.back().time);
    return length;
}

}  // namespace tu
