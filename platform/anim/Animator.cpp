/*
 * Plays named states by turning their keyframe tracks into one tween sequence. Play looks the
 * state up, kills the running clip and has Build insert the segments and keep the new sequence in
 * mClip. SetTrigger chooses a transition by the current state and goes through Play as well, as
 * does ClipEnded when a finished state names a next one. mCurrent outlives the clip, so triggers
 * still resolve after a state has ended; disabling the component clears it.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/tween/TweenManager.h"

namespace tu {

namespace {

// One tween per pair of neighbouring keys, each placed at its first key's time. Starts are fixed, so a
// restart or a loop replays the keys exactly, whatever else moved the value meanwhile.
template <typename Set>
void AddSegments(Sequence& clip, const AnimationTrack& track, glm::vec4 from, const Set& set,
                 GameObject& target) {
    set(from);  // the first pose shows at once and holds until the first key's time
    TweenManager& tweens = TweenManager::Main();
    // Keys at 0, 0.5 and 2 make tweens of 0.5 and 1.5 seconds, placed at 0 and 0.5. A single key
    // makes none and simply keeps the value set above.
    for (size_t k = 1; k < track.keys.size(); ++k) {
        const AnimationKey& a = track.keys[k - 1];
        const AnimationKey& b = track.keys[k];
        // Two keys at the same time give a zero-length tween, which is a jump; the clamp also
        // keeps keys out of order from producing a negative duration.
        Tween segment = tweens.To([from] { return from; }, set, b.value, std::max(0.0, b.time - a.time))
                            .From(from, false)
                            .SetEase(b.ease)
                            .SetTarget(target);
        clip.Insert(a.time, segment);
        from = b.value;
    }
}

}  // namespace

// Copies the setup but not the playback. Sharing mClip would let the copy stop or report a clip
// that drives the original's objects.
Animator::Animator(const Animator& o)
    : Component(o),
      states(o.states),
      transitions(o.transitions),
      defaultState(o.defaultState),
      unscaledTime(o.unscaledTime) {}

// A repeated name returns the existing state, so tracks added to the result extend it and Find's
// first match stays unambiguous.
AnimatorState& Animator::AddState(std::string name) {
    for (AnimatorState& s : states)
        if (s.name == name) {
            Log::Warning("Animator on ", gameObject().name, ": state \"", name, "\" exists already");
            return s;
        }
    states.push_back(AnimatorState{std::move(name), {}, false, {}});
    return states.back();
}

// An empty from matches any current state. The target name is not checked here; a wrong one shows
// up as a warning from Play.
void Animator::AddTransition(std::string trigger, std::string to, std::string from) {
    transitions.push_back(AnimatorTransition{std::move(trigger), std::move(to), std::move(from)});
}

const AnimatorState* Animator::Find(std::string_view name) const {
    for (const AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// Both checks come before the kill, so a failed call leaves the running clip untouched. Playing
// the current state again restarts it.
bool Animator::Play(std::string_view name) {
    const AnimatorState* state = Find(name);
    if (!state) {
        Log::Warning("Animator on ", gameObject().name, ": no state \"", name, "\"");
        return false;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("Animator on ", gameObject().name, " is inactive: state \"", name, "\" not played");
        return false;
    }
    mClip.Kill();
    mCurrent = state->name;
    Build(*state);
    return true;
}

// A transition that names the current state beats one from any state, whichever was added first;
// among equals the earlier one wins. The result is true only if the target state really started.
bool Animator::SetTrigger(std::string_view trigger) {
    const AnimatorTransition* chosen = nullptr;
    for (const AnimatorTransition& t : transitions) {
        if (t.trigger != trigger) continue;
        if (!t.from.empty() && t.from == mCurrent) {
            chosen = &t;
            break;
        }
        if (t.from.empty() && !chosen) chosen = &t;
    }
    if (!chosen) {
        Log::Debug("Animator on ", gameObject().name, ": trigger \"", trigger, "\" leads nowhere from \"",
                   mCurrent, "\"");
        return false;
    }
    return Play(chosen->to);
}

// Keeps mCurrent, so normalizedTime reports 1 afterwards and triggers still start from this state.
void Animator::Stop() {
    mClip.Kill();
}

float Animator::normalizedTime() const {
    if (!mClip.IsActive()) return mCurrent.empty() ? 0.0f : 1.0f;
    if (mLength <= 0) return 1.0f;
    const double elapsed = mClip.Elapsed();
    // An endless loop reports its place in the current pass: with a length of 2, an elapsed time
    // of 5 gives 0.5.
    if (std::isinf(mClip.Duration())) return float(std::fmod(elapsed, mLength) / mLength);
    return float(std::min(1.0, elapsed / mLength));
}

void Animator::Build(const AnimatorState& state) {
    Sequence clip = TweenManager::Main().CreateSequence();
    for (const AnimationTrack& track : state.tracks) {
        if (track.keys.empty()) continue;
        GameObject* target = track.path.empty() ? &gameObject() : gameObject().Find(track.path);
        if (!target) {
            Log::Warning("Animator on ", gameObject().name, ": state \"", state.name,
                         "\" finds no object at \"", track.path, "\"");
            continue;
        }
        Transform* t = &target->transform();
        const glm::vec4 first = track.keys.front().value;
        switch (track.property) {
            case AnimatedProperty::LocalPosition:
                // With fromCurrent the pose at this moment replaces the first key's value. It is
                // read once, so later loops start from that same pose.
                AddSegments(
                    clip, track, track.fromCurrent ? glm::vec4(t->localPosition, 0) : first,
                    [t](const glm::vec4& v) { t->localPosition = glm::vec3(v); }, *target);
                break;
            case AnimatedProperty::LocalScale:
                AddSegments(
                    clip, track, track.fromCurrent ? glm::vec4(t->localScale, 0) : first,
                    [t](const glm::vec4& v) { t->localScale = glm::vec3(v); }, *target);
                break;
            case AnimatedProperty::LocalEulerAngles:
                AddSegments(
                    clip, track, track.fromCurrent ? glm::vec4(t->localEulerAngles(), 0) : first,
                    [t](const glm::vec4& v) { t->SetLocalEulerAngles(glm::vec3(v)); }, *target);
                break;
            case AnimatedProperty::Custom: {
                AnimationSetter set = track.bind ? track.bind(*target) : AnimationSetter{};
                if (!set) {
                    Log::Warning("Animator on ", gameObject().name, ": state \"", state.name,
                                 "\" has a track with nothing to drive at \"", track.path, "\"");
                    break;
                }
                // A custom track has only a setter, so there is no current value to read and
                // fromCurrent has no effect.
                AddSegments(clip, track, first, set, *target);
                break;
            }
        }
    }
    // The clip lasts as long as its longest track, even one that could not be bound.
    mLength = state.Length();
    // If the segments end at 1.5 in a state of length 2, half a second is appended; otherwise
    // loops and the next state would come early.
    if (clip.Duration() < mLength) clip.AppendInterval(mLength - clip.Duration());
    // A looping state of zero length plays once, since repeating it would never use up any time.
    // An endless loop does not complete, so its next state is not reached.
    if (state.loop && mLength > 0) clip.SetLoops(-1);
    // The completion callback captures this, so the link ties the clip to the component's
    // lifetime.
    clip.SetUpdate(unscaledTime).SetLink(*this).OnComplete([this] { ClipEnded(); });
    mClip = clip;
}

void Animator::ClipEnded() {
    const AnimatorState* state = Find(mCurrent);
    if (state && !state->next.empty()) Play(state->next);
}

// Every enabling starts again from the default state, not from where the animator was when
// disabled.
void Animator::OnEnable() {
    if (!defaultState.empty()) Play(defaultState);
}

void Animator::OnDisable() {
    Stop();
    // Without a current state, normalizedTime reports 0 and only transitions from any state can
    // match.
    mCurrent.clear();
}

}  // namespace tu
