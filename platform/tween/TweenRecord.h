#pragma once
// The state of one tween or sequence inside a TweenManager. Private to platform/tween.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace tu::detail {

constexpr uint32_t kNoRecord = UINT32_MAX;

// One entry of a sequence's timeline: a nested tween, or a callback when `child` is kNoRecord.
struct SequenceItem {
    double at = 0;
    uint32_t child = kNoRecord;
    std::function<void()> callback;
};

struct TweenRecord {
    using ValueKind = TweenValueKind;

    uint32_t index = 0;
    uint32_t generation = 1;
    bool inUse = false;
    bool isSequence = false;
    bool killed = false;
    bool playing = true;
    bool started = false;    // start values read, OnStart fired
    bool completed = false;  // at the end of its last cycle
    bool autoKill = true;
    bool realTime = false;
    bool relative = false;
    bool startFixed = false;  // start given by From(), not read at startup
    uint32_t parent = kNoRecord;

    double delay = 0;
    double duration = 0;  // one cycle
    int loops = 1;        // -1: endless
    LoopType loopType = LoopType::Restart;
    double position = 0;  // seconds from the start, delay included
    int cycle = 0;
    int completedLoops = 0;

    Ease ease = Ease::Unset;
    EaseParams easeParams;

    ValueKind kind = ValueKind::Float;
    glm::vec4 start{0}, end{0};
    int punchSteps = 2;
    float elasticity = 1;
    TweenGetter get;
    TweenSetter set;

    Ref<Object> target;
    bool hasTarget = false;
    Ref<Component> link;
    bool hasLink = false;
    uint32_t linkEpoch = 0;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // Sequences: items sorted by start time (stable), the start of the item added last, and where the
    // play head was at the previous step (-1: before the start, so items at 0 still fire).
    std::vector<SequenceItem> items;
    double lastItemAt = 0;
    double head = -1;

    TweenId id() const { return {index, generation}; }
    bool endless() const { return loops < 0; }
    // Delay plus every cycle; infinite for endless loops.
    double FullDuration() const;
};

}  // namespace tu::detail

namespace tu {

class TweenManager::Busy {
public:
    explicit Busy(TweenManager& m) : mManager(m) { ++mManager.mDepth; }
    ~Busy() {
        if (--mManager.mDepth == 0 && mManager.mNeedsSweep) mManager.Sweep();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TweenManager& mManager;
};

}  // namespace tu
