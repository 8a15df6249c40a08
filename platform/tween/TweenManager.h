#pragma once
// Owns and runs every tween. The frame loop calls Update() once per frame, after the updates and tasks,
// with the frame's scaled and unscaled times; tweens on real time take the unscaled one.
//
// Tweens live in a pool whose slots and sequence lists are reused, so once the pool has grown to the
// number of tweens a scene runs at once, creating and stepping tweens of transforms and pointers does
// not allocate (a getter or setter that captures more than two pointers may, once, at creation).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace tu {

class Clock;
class Object;

namespace detail {
struct TweenRecord;
enum class TweenValueKind : uint8_t { Float, Vec2, Vec3, Vec4, Quat, Punch };
using TweenGetter = std::function<glm::vec4()>;
using TweenSetter = std::function<void(const glm::vec4&)>;
}  // namespace detail

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Getter and setter of any value type that TweenValue knows (float, vec2, vec3, vec4, quat).
    // Quaternions turn the shortest way.
    template <typename Get, typename Set>
    Tween To(Get get, Set set, const std::invoke_result_t<Get>& end, double duration) {
        using T = std::decay_t<std::invoke_result_t<Get>>;
        return Create(
            Kind<T>(), [get] { return TweenValue<T>::Pack(get()); },
            [set](const glm::vec4& v) { set(TweenValue<T>::Unpack(v)); }, TweenValue<T>::Pack(end), duration);
    }
    // A value in memory; give the object that owns it as target so the tween dies with it.
    template <typename T>
    Tween To(T* value, const std::type_identity_t<T>& end, double duration, Object* target = nullptr) {
        Tween t = To([value] { return *value; }, [value](const T& v) { *value = v; }, end, duration);
        if (target) t.SetTarget(*target);
        return t;
    }
    // A number that lives only in the tween, handed to `onValue` at every step (a counter in a text).
    template <typename OnValue>
    Tween Float(float from, float to, double duration, OnValue onValue) {
        return CreateFloat(from, to, duration, [onValue](const glm::vec4& v) { onValue(v.x); });
    }
    // Shakes a value around where it is and brings it back exactly there: `punch` is the largest
    // offset, `vibrato` the oscillations per second (at least one out and back), `elasticity` (0..1)
    // how far each swing goes to the other side.
    template <typename Get, typename Set>
    Tween Punch(Get get, Set set, const glm::vec3& punch, double duration, int vibrato = 10,
                float elasticity = 1.0f) {
        return CreatePunch([get] { return glm::vec4(glm::vec3(get()), 0); },
                           [set](const glm::vec4& v) { set(glm::vec3(v)); }, punch, duration, vibrato,
                           elasticity);
    }
    Sequence CreateSequence();

    // Kills the running tweens (not the ones inside sequences) whose target is `target`; with
    // `complete` they jump to their end first. Returns how many were killed.
    int Kill(const Object& target, bool complete = false);
    void KillAll(bool complete = false);
    bool IsTweening(const Object& target) const;
    // Running tweens and sequences, not counting what sits inside sequences.
    size_t activeCount() const;

    void Update(double deltaTime, double unscaledDeltaTime);
    void Update(const Clock& clock);

    // The curve of tweens that set none.
    Ease defaultEase = Ease::OutQuad;

    // The manager game code creates tweens in; a default one exists until the frame loop installs its own.
    static TweenManager& Main();
    static void SetMain(TweenManager* manager);
    // The live manager with this serial number, or null once it is gone.
    static TweenManager* FromSerial(uint32_t serial);

private:
    template <typename>
    friend class TweenControls;
    friend class TweenHandle;
    friend class Tween;
    friend class Sequence;

    using Getter = detail::TweenGetter;
    using Setter = detail::TweenSetter;
    using ValueKind = detail::TweenValueKind;
    template <typename T>
    static constexpr ValueKind Kind() {
        if constexpr (std::is_same_v<T, float>)
            return ValueKind::Float;
        else if constexpr (std::is_same_v<T, glm::vec2>)
            return ValueKind::Vec2;
        else if constexpr (std::is_same_v<T, glm::vec3>)
            return ValueKind::Vec3;
        else if constexpr (std::is_same_v<T, glm::vec4>)
            return ValueKind::Vec4;
        else {
            static_assert(std::is_same_v<T, glm::quat>, "tweens drive float, vec2, vec3, vec4 or quat");
            return ValueKind::Quat;
        }
    }

    Tween Create(ValueKind kind, Getter get, Setter set, const glm::vec4& end, double duration);
    Tween CreateFloat(float from, float to, double duration, Setter set);
    Tween CreatePunch(Getter get, Setter set, const glm::vec3& punch, double duration, int vibrato,
                      float elasticity);
    detail::TweenRecord& Allocate(bool sequence);
    detail::TweenRecord* Find(TweenId id);
    const detail::TweenRecord* Find(TweenId id) const;
    // Live and on the top level (not inside a sequence): the only tweens handles may steer.
    detail::TweenRecord* FindTopLevel(TweenId id, const char* what);

    // The timeline. Goto moves a tween to `position` (seconds from its start, delay included), writing
    // values and firing callbacks on the way; false when the tween died meanwhile.
    bool Goto(detail::TweenRecord& r, double position);
    void Startup(detail::TweenRecord& r);
    void Apply(detail::TweenRecord& r, int cycle, double cycleTime);
    void AdvanceSequence(detail::TweenRecord& s, int fromCycle, int toCycle, double toTime);
    void Traverse(detail::TweenRecord& s, double from, double to);
    void Rewind(detail::TweenRecord& r);
    bool Alive(detail::TweenRecord& r);
    void CompleteRecord(detail::TweenRecord& r);
    void KillRecord(detail::TweenRecord& r);
    void Fire(detail::TweenRecord& r, std::function<void()> detail::TweenRecord::*callback);
    void AddToSequence(TweenId sequence, const TweenHandle& child, double at, bool prepend);
    void ShiftItems(detail::TweenRecord& s, double by);
    void Release(detail::TweenRecord& r);
    void Sweep();
    // Held by every call that may run callbacks: records are released only when the outermost one ends,
    // so a callback can kill anything, itself included, without pulling a record from under the caller.
    class Busy;

    uint32_t mSerial;
    std::deque<detail::TweenRecord> mRecords;  // a deque: records never move while callbacks run
    std::vector<uint32_t> mFree;
    std::vector<uint32_t> mActive;  // top-level tweens, in creation order
    int mDepth = 0;                 // > 0 while tweens run: releases wait for the sweep
    bool mNeedsSweep = false;
};

// The component-facing calls, on the main manager.
namespace Tweens {
template <typename Get, typename Set>
Tween To(Get get, Set set, const std::invoke_result_t<Get>& end, double duration) {
    return TweenManager::Main().To(std::move(get), std::move(set), end, duration);
}
template <typename T>
Tween To(T* value, const std::type_identity_t<T>& end, double duration, Object* target = nullptr) {
    return TweenManager::Main().To(value, end, duration, target);
}
template <typename OnValue>
Tween Float(float from, float to, double duration, OnValue onValue) {
    return TweenManager::Main().Float(from, to, duration, std::move(onValue));
}
inline Sequence CreateSequence() {
    return TweenManager::Main().CreateSequence();
}
inline int Kill(const Object& target, bool complete = false) {
    return TweenManager::Main().Kill(target, complete);
}
inline void KillAll(bool complete = false) {
    TweenManager::Main().KillAll(complete);
}
inline bool IsTweening(const Object& target) {
    return TweenManager::Main().IsTweening(target);
}
}  // namespace Tweens

}  // namespace tu
