#pragma once
// Handles to tweens and sequences that live in a TweenManager. A handle is a small value (copy it
// freely); once its tween is killed or has completed and been released, every call on it is a no-op
// and IsActive() is false, so game code never has to null-check before stopping a tween.
//
//   Tweens::LocalMove(panel, {0, 2, 0}, 0.4).SetEase(Ease::OutBack).SetLink(*this);
//   Sequence s = Tweens::CreateSequence();
//   s.Append(Tweens::Scale(coin, 0.8f, 0.3)).Insert(0.3, Tweens::Move(coin, end, 0.9).SetEase(Ease::InBack));
//
// Setters are meant to be called right after creation, in the same frame; a tween starts running at the
// manager's next update. Start values are read when a tween first runs (after its delay), so chained
// moves in a sequence each start where the previous one ended.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/tween/Ease.h"

namespace tu {

class Object;
class Component;
class TweenManager;
namespace detail {
struct TweenRecord;
}

enum class LoopType : uint8_t {
    Restart,      // every cycle starts again from the start value
    Yoyo,         // every other cycle plays backwards
    Incremental,  // every cycle continues from where the last one ended (tweens of values only)
};

struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never used, so a default id names no tween
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(TweenId, TweenId) = default;
};

// The packed form every tweened value travels in: floats in x, vectors in xy/xyz/xyzw, quaternions as
// (x, y, z, w).
template <typename T>
struct TweenValue;
template <>
struct TweenValue<float> {
    static glm::vec4 Pack(float v) { return {v, 0, 0, 0}; }
    static float Unpack(const glm::vec4& v) { return v.x; }
};
template <>
struct TweenValue<glm::vec2> {
    static glm::vec4 Pack(const glm::vec2& v) { return {v, 0, 0}; }
    static glm::vec2 Unpack(const glm::vec4& v) { return glm::vec2(v); }
};
template <>
struct TweenValue<glm::vec3> {
    static glm::vec4 Pack(const glm::vec3& v) { return {v, 0}; }
    static glm::vec3 Unpack(const glm::vec4& v) { return glm::vec3(v); }
};
template <>
struct TweenValue<glm::vec4> {
    static glm::vec4 Pack(const glm::vec4& v) { return v; }
    static glm::vec4 Unpack(const glm::vec4& v) { return v; }
};
template <>
struct TweenValue<glm::quat> {
    static glm::vec4 Pack(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
    static glm::quat Unpack(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
};

// What every handle holds: the manager and the id of the tween in it.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(const TweenManager& manager, TweenId id);

    TweenId id() const { return mId; }
    // The manager the tween lives in; null once that manager is gone, so a handle kept in a component
    // that outlives it stays harmless.
    TweenManager* manager() const;

    // Alive: not killed, and not yet released after completing.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds played since the start (after the delay), across loops.
    double Elapsed() const;
    // One cycle, or all of them (infinity for endless loops); the delay is not included.
    double Duration(bool includeLoops = true) const;
    int CompletedLoops() const;

protected:
    detail::TweenRecord* Record() const;

    uint32_t mManager = 0;  // the manager's serial number, never reused
    TweenId mId;
};

// The controls tweens and sequences share; each returns the handle's own type so calls chain.
template <typename Self>
class TweenControls : public TweenHandle {
public:
    using TweenHandle::TweenHandle;

    Self& SetEase(Ease ease);
    // Back: the overshoot; Elastic: the amplitude.
    Self& SetEase(Ease ease, float overshoot);
    // Elastic: amplitude and period.
    Self& SetEase(Ease ease, float amplitude, float period);
    Self& SetEase(Ease ease, const EaseParams& params);
    Self& SetDelay(double seconds);
    // `loops` cycles in all; -1 repeats without end (not inside a sequence).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: runs on real time, unaffected by the time scale (the frame's unscaled delta).
    Self& SetUpdate(bool ignoreTimeScale);
    // The end value is an offset from the start value (a rotation composed onto it).
    Self& SetRelative(bool relative = true);
    // The object the tween works on: Kill(target) finds it, and the tween is killed (not run) once the
    // target is destroyed. Transform helpers set it to the transform's object.
    Self& SetTarget(Object& target);
    // Dies with `owner`: killed when its object is destroyed or leaves the active hierarchy, even if it
    // comes back before the next update.
    Self& SetLink(Component& owner);
    // False keeps a completed tween (paused at its end) so it can be restarted; kill it when done.
    Self& SetAutoKill(bool autoKill);

    Self& OnStart(std::function<void()> f);         // when it first runs, after its delay
    Self& OnUpdate(std::function<void()> f);        // after every step that wrote values
    Self& OnStepComplete(std::function<void()> f);  // at the end of every cycle
    Self& OnComplete(std::function<void()> f);      // once, when the last cycle ends
    Self& OnKill(std::function<void()> f);          // once, when it goes away for whatever reason

    Self& Pause();
    Self& Play();
    // Back to the start values and playing again (a completed tween needs SetAutoKill(false)).
    Self& Restart();
    // Jumps to `seconds` from the start (delay included), firing what it passes; keeps the play state.
    Self& Goto(double seconds);
    // Jumps to the end, firing completion; endless loops cannot complete and are left alone.
    void Complete();
    void Kill(bool complete = false);

private:
    Self& self() { return static_cast<Self&>(*this); }
    // The record when it is alive (and, with beforeRunOnly, has not run yet).
    detail::TweenRecord* Editable(const char* what, bool beforeRunOnly) const;
};

class Tween : public TweenControls<Tween> {
public:
    using TweenControls::TweenControls;

    // Plays from `from` to the end value given at creation. With setImmediately the value jumps to
    // `from` now; otherwise it does when the tween starts.
    template <typename T>
    Tween& From(const T& from, bool setImmediately = true) {
        return FromPacked(TweenValue<T>::Pack(from), setImmediately);
    }
    // Plays from the end value given at creation back to the current value (which it jumps away from now).
    Tween& From();

private:
    Tween& FromPacked(const glm::vec4& from, bool setImmediately);
};

class Sequence : public TweenControls<Sequence> {
public:
    using TweenControls::TweenControls;

    // A tween (or sequence) joins at most one sequence, before anything has run; it is then played by
    // the sequence only, and its own update mode, link and pause state no longer matter.
    Sequence& Append(const TweenHandle& t);
    // At the start time of the item added last.
    Sequence& Join(const TweenHandle& t);
    Sequence& Insert(double at, const TweenHandle& t);
    // At the start, moving everything already in by the tween's length.
    Sequence& Prepend(const TweenHandle& t);
    Sequence& AppendInterval(double seconds);
    Sequence& PrependInterval(double seconds);
    Sequence& AppendCallback(std::function<void()> f);
    Sequence& InsertCallback(double at, std::function<void()> f);
};

}  // namespace tu
