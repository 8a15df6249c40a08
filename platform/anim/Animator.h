#pragma once
// A small state animator for the interface and props: a button's shine, a panel popping in, a switch
// sliding, a refused rope end shaking. Each state is a clip of keyed tracks played as tweens on the
// animator's object and its children; playing a state by name restarts it, a trigger plays the state it
// is wired to from the current one. Clips die with the animator's object (deactivated or destroyed);
// every activation plays the default state from its start.
//
//   auto& a = button.AddComponent<Animator>();
//   a.AddState("Normal").AddTrack("Shine", AnimatedProperty::LocalPosition, {{0, glm::vec3(-300, 0, 0)}});
//   auto& shine = a.AddState("Shine");
//   shine.AddTrack("Shine", AnimatedProperty::LocalPosition,
//                  {{0, glm::vec3(-300, 0, 0)}, {0.6f, glm::vec3(300, 0, 0), Ease::InOutSine}, {2,
//                  glm::vec3(300, 0, 0)}});
//   shine.loop = true;
//   a.defaultState = "Shine";
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorState.h"
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace tu {

class Animator : public Component {
    TU_COMPONENT(Animator)

public:
    Animator() = default;
    // A copy has the same states and settings and plays nothing until it is activated.
    Animator(const Animator& o);

    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;   // played on every activation; empty plays nothing
    bool unscaledTime = false;  // run on real time, unaffected by the time scale

    AnimatorState& AddState(std::string name);
    void AddTransition(std::string trigger, std::string to, std::string from = {});

    // From the state's start, also when it is the one playing. False (with a log line) for an unknown
    // state or while the animator is inactive.
    bool Play(std::string_view state);
    // Plays the state the trigger leads to from the current state, or else from any state. A trigger
    // with no way out of the current state is dropped, not kept for later.
    bool SetTrigger(std::string_view trigger);
    // Stops the clip where it is.
    void Stop();

    const std::string& currentState() const { return mCurrent; }
    bool IsInState(std::string_view state) const { return mCurrent == state; }
    // The clip is running (a looping clip always is).
    bool IsPlaying() const { return mClip.IsPlaying(); }
    // How far through the clip (its current cycle when it loops), 0..1; 1 once a clip has ended.
    float normalizedTime() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    const AnimatorState* Find(std::string_view name) const;
    void Build(const AnimatorState& state);
    void ClipEnded();

    Sequence mClip;
    std::string mCurrent;
    double mLength = 0;
};

}  // namespace tu
