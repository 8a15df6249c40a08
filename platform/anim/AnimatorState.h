#pragma once
// What an Animator plays: named states, each a short clip of keyed tracks, and the triggers that move
// between them. Plain data, so it is copied with the animator when a template is instantiated; tracks
// name their object by a path below the animator's own, never by pointer.
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/tween/Ease.h"

namespace tu {

class GameObject;

// A value at a time of the clip; `ease` shapes the way from the previous key to this one.
struct AnimationKey {
    AnimationKey() = default;
    AnimationKey(double time, float value, Ease ease = Ease::Linear)
        : time(time), value(value, 0, 0, 0), ease(ease) {}
    AnimationKey(double time, const glm::vec3& value, Ease ease = Ease::Linear)
        : time(time), value(value, 0), ease(ease) {}
    AnimationKey(double time, const glm::vec4& value, Ease ease = Ease::Linear)
        : time(time), value(value), ease(ease) {}

    double time = 0;  // seconds from the clip's start; a double, so 0.3 is the 0.3 the frame times add up to
    glm::vec4 value{0};  // a float in x, a vector in xyz, a colour in xyzw
    Ease ease = Ease::Linear;
};

enum class AnimatedProperty : uint8_t { LocalPosition, LocalScale, LocalEulerAngles, Custom };

// Finds, on the object a track drives, where its values go (an image's fill amount, a colour). Called
// each time the state starts; an empty setter skips the track.
using AnimationSetter = std::function<void(const glm::vec4&)>;
using AnimationBinder = std::function<AnimationSetter(GameObject&)>;

struct AnimationTrack {
    std::string path;  // "" is the animator's own object, else a path of child names ("Knob", "Body/Shine")
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::vector<AnimationKey> keys;  // in time order
    // Transform tracks: start from wherever the value is when the state starts, instead of the first key,
    // so a switch that changes its mind halfway slides back from where it is.
    bool fromCurrent = false;
    AnimationBinder bind;  // Custom tracks only
};

struct AnimatorState {
    std::string name;
    std::vector<AnimationTrack> tracks;
    bool loop = false;
    // Entered when this clip ends (not for looping clips); empty stays on the last pose.
    std::string next;

    AnimationTrack& AddTrack(std::string path, AnimatedProperty property, std::vector<AnimationKey> keys);
    AnimationTrack& AddCustomTrack(std::string path, AnimationBinder bind, std::vector<AnimationKey> keys);
    // The time of the last key of any track.
    double Length() const;
};

// SetTrigger(trigger) in state `from` (empty: in any state) plays `to`.
struct AnimatorTransition {
    std::string trigger;
    std::string to;
    std::string from;
};

}  // namespace tu
