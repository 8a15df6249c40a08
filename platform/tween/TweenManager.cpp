#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/time/Clock.h"
#include "platform/tween/TweenRecord.h"

namespace tu {

using detail::kNoRecord;
using detail::SequenceItem;
using detail::TweenRecord;

namespace {

TweenManager* gMain = nullptr;

// Frame times are sums of doubles: a 1 s tween stepped 60 times by 1/60 must land on its end that frame.
constexpr double kTimeEpsilon = 1e-9;
// A huge step (a stall on real time) over an endless loop replays only a few whole cycles.
constexpr int kMaxReplayedCycles = 4;
constexpr int kMaxStepCompletesPerStep = 64;

// The punch curve: `steps` equal swings, the first one out to +1, then alternately back past the start
// (scaled by elasticity) and out again, each smaller than the last, the final one exactly to 0.
float PunchOffset(float t, int steps, float elasticity) {
    if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
    const float x = t * float(steps);
    const int i = std::min(int(x), steps - 1);
    const float u = x - float(i);
    auto peak = [&](int k) {
        if (k < 0 || k >= steps - 1) return 0.0f;
        const float size = float(steps - k) / float(steps);
        return k % 2 == 0 ? size : -elasticity * size;
    };
    // Out fast on the first swing; smooth turns on the wobbles after it.
    const float w = Evaluate(i == 0 ? Ease::OutQuad : Ease::InOutSine, u);
    return peak(i - 1) + (peak(i) - peak(i - 1)) * w;
}

glm::quat AsQuat(const glm::vec4& v) {
    return TweenValue<glm::quat>::Unpack(v);
}
glm::vec4 AsVec(const glm::quat& q) {
    return TweenValue<glm::quat>::Pack(q);
}

}  // namespace

double TweenRecord::FullDuration() const {
    if (endless()) return std::numeric_limits<double>::infinity();
    return delay + duration * loops;
}

namespace {
// Every live manager, for handles to find theirs by serial number. One or two exist at a time.
std::vector<TweenManager*>& Live() {
    static std::vector<TweenManager*> live;
    return live;
}
uint32_t gNextSerial = 1;
}  // namespace

TweenManager::TweenManager() : mSerial(gNextSerial++) {
    Live().push_back(this);
}

TweenManager::~TweenManager() {
    if (gMain == this) gMain = nullptr;
    std::erase(Live(), this);
}

TweenManager* TweenManager::FromSerial(uint32_t serial) {
    for (TweenManager* m : Live())
        if (m->mSerial == serial) return m;
    return nullptr;
}

TweenManager& TweenManager::Main() {
    static TweenManager fallback;
    return gMain ? *gMain : fallback;
}
void TweenManager::SetMain(TweenManager* manager) {
    gMain = manager;
}

// ---- creation ----

TweenRecord& TweenManager::Allocate(bool sequence) {
    uint32_t index;
    if (!mFree.empty()) {
        index = mFree.back();
        mFree.pop_back();
    } else {
        index = uint32_t(mRecords.size());
        mRecords.emplace_back();
        mRecords.back().index = index;
    }
    TweenRecord& r = mRecords[index];
    r.inUse = true;
    r.isSequence = sequence;
    mActive.push_back(index);
    return r;
}

namespace {
double CleanDuration(double seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    Log::Warning("Tween ", what, ": duration ", seconds, " is not a finite length, using 0");
    return 0;
}
}  // namespace

Tween TweenManager::Create(ValueKind kind, Getter get, Setter set, const glm::vec4& end, double duration) {
    TweenRecord& r = Allocate(false);
    r.kind = kind;
    r.get = std::move(get);
    r.set = std::move(set);
    r.end = end;
    r.duration = CleanDuration(duration, "created");
    return Tween(*this, r.id());
}

Tween TweenManager::CreateFloat(float from, float to, double duration, Setter set) {
    Tween t = Create(ValueKind::Float, nullptr, std::move(set), TweenValue<float>::Pack(to), duration);
    TweenRecord& r = *Find(t.id());
    r.start = TweenValue<float>::Pack(from);
    r.startFixed = true;
    return t;
}

Tween TweenManager::CreatePunch(Getter get, Setter set, const glm::vec3& punch, double duration, int vibrato,
                                float elasticity) {
    Tween t = Create(ValueKind::Punch, std::move(get), std::move(set), glm::vec4(punch, 0), duration);
    TweenRecord& r = *Find(t.id());
    // At least one swing out and one back, however short or calm the punch.
    r.punchSteps = std::max(2, int(double(std::max(vibrato, 0)) * r.duration));
    r.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    // The shape carries its own easing per swing; the timeline through it is even.
    r.ease = Ease::Linear;
    return t;
}

Sequence TweenManager::CreateSequence() {
    TweenRecord& r = Allocate(true);
    return Sequence(*this, r.id());
}

TweenRecord* TweenManager::Find(TweenId id) {
    if (!id || id.index >= mRecords.size()) return nullptr;
    TweenRecord& r = mRecords[id.index];
    return r.inUse && r.generation == id.generation ? &r : nullptr;
}
const TweenRecord* TweenManager::Find(TweenId id) const {
    return const_cast<TweenManager*>(this)->Find(id);
}

TweenRecord* TweenManager::FindTopLevel(TweenId id, const char* what) {
    TweenRecord* r = Find(id);
    if (!r || r->killed) return nullptr;
    if (r->parent != kNoRecord) {
        Log::Warning("Tween ", what, " ignored: that tween is played by its sequence");
        return nullptr;
    }
    return r;
}

// ---- sequences ----

void TweenManager::ShiftItems(TweenRecord& s, double by) {
    for (SequenceItem& it : s.items) it.at += by;
    s.lastItemAt += by;
}

void TweenManager::AddToSequence(TweenId sequence, const TweenHandle& child, double at, bool prepend) {
    TweenRecord* s = FindTopLevel(sequence, "sequence add");
    if (!s) return;
    if (s->started) {
        Log::Warning("Sequence: nothing can be added once it has started");
        return;
    }
    TweenRecord* c = child.manager() == this ? Find(child.id()) : nullptr;
    if (!c || c->killed) {
        Log::Warning("Sequence: the tween to add is gone or belongs to another manager");
        return;
    }
    if (c == s || c->parent != kNoRecord || c->started) {
        Log::Warning("Sequence: a tween joins one sequence only, before it has run");
        return;
    }
    if (c->endless()) {
        Log::Warning("Sequence: a tween with endless loops plays once inside a sequence");
        c->loops = 1;
    }
    const double length = c->FullDuration();
    if (prepend) {
        ShiftItems(*s, length);
        s->duration += length;
        at = 0;
    }
    at = std::max(0.0, at);
    c->parent = s->index;
    // Sorted by start time, later additions after earlier ones at the same time.
    auto pos = std::upper_bound(s->items.begin(), s->items.end(), at,
                                [](double t, const SequenceItem& it) { return t < it.at; });
    s->items.insert(pos, SequenceItem{at, c->index, {}});
    s->lastItemAt = at;
    s->duration = std::max(s->duration, at + length);
    mNeedsSweep = true;  // the child leaves the top-level list
}

// ---- the timeline ----

bool TweenManager::Alive(TweenRecord& r) {
    if (r.killed) return false;
    bool alive = true;
    if (r.hasTarget && !r.target) {
        Log::Debug("Tween killed: its target was destroyed");
        alive = false;
    } else if (r.hasLink) {
        Component* c = r.link.get();
        alive = c && c->lifeEpoch() == r.linkEpoch && c->gameObject().activeInHierarchy();
        if (!alive) Log::Debug("Tween killed: its linked owner went away");
    }
    if (!alive) KillRecord(r);
    return alive;
}

void TweenManager::Fire(TweenRecord& r, std::function<void()> TweenRecord::*callback) {
    if (!(r.*callback)) return;
    // Moved out while it runs, so the callback may replace itself without destroying the running code.
    std::function<void()> f = std::move(r.*callback);
    f();
    if (!(r.*callback)) r.*callback = std::move(f);
}

void TweenManager::Startup(TweenRecord& r) {
    if (r.isSequence) {
        r.head = -1;
        return;
    }
    if (r.kind == ValueKind::Punch) {
        if (r.get) r.start = r.get();
        return;
    }
    if (!r.startFixed && r.get) r.start = r.get();
    if (r.relative) {
        r.end = r.kind == ValueKind::Quat ? AsVec(AsQuat(r.start) * AsQuat(r.end)) : r.start + r.end;
        r.relative = false;  // resolved once; restarts and loops keep these ends
    }
}

void TweenManager::Apply(TweenRecord& r, int cycle, double cycleTime) {
    double t = r.duration > 0 ? cycleTime / r.duration : 1.0;
    if (r.loopType == LoopType::Yoyo && (cycle & 1)) t = 1.0 - t;
    const float e = Evaluate(r.ease == Ease::Unset ? defaultEase : r.ease, float(t), r.easeParams);
    glm::vec4 value;
    switch (r.kind) {
        case ValueKind::Quat:
            if (e <= 0.0f)
                value = r.start;
            else if (e >= 1.0f)
                value = r.end;
            else
                value = AsVec(glm::normalize(glm::slerp(AsQuat(r.start), AsQuat(r.end), e)));
            break;
        case ValueKind::Punch:
            value = r.start + r.end * PunchOffset(e, r.punchSteps, r.elasticity);
            break;
        default: {
            glm::vec4 a = r.start, b = r.end;
            if (r.loopType == LoopType::Incremental && cycle > 0) {
                const glm::vec4 step = (b - a) * float(cycle);
                a += step;
                b += step;
            }
            // Written as a blend of both ends so that 0 and 1 give them bit for bit.
            value = a * (1.0f - e) + b * e;
        }
    }
    if (r.set) r.set(value);
}

bool TweenManager::Goto(TweenRecord& r, double position) {
    if (!Alive(r)) return false;
    if (r.duration <= 0 && r.endless()) r.loops = 1;  // an endless loop of nothing would never end
    const double full = r.FullDuration();
    if (!(position > 0)) position = 0;
    if (position > full || (!r.endless() && full - position <= kTimeEpsilon)) position = full;
    r.position = position;

    if (position + kTimeEpsilon < r.delay) {
        if (r.started) {  // moved back into the delay: show the start again
            if (r.isSequence) {
                Traverse(r, r.head, 0);
                if (r.killed) return false;
            } else {
                Apply(r, 0, 0);
            }
            r.cycle = 0;
            r.completedLoops = 0;
            r.completed = false;
        }
        return true;
    }

    const double local = std::max(0.0, position - r.delay);
    int cycle = 0, done = 0;
    double time = 0;
    if (r.duration <= 0) {
        cycle = r.loops - 1;
        done = r.loops;
    } else {
        const double c = std::floor(local / r.duration + kTimeEpsilon);
        if (!r.endless() && c >= r.loops) {
            cycle = r.loops - 1;
            time = r.duration;
            done = r.loops;
        } else {
            cycle = c >= double(INT_MAX) ? INT_MAX - 1 : int(c);
            time = std::max(0.0, local - c * r.duration);
            done = cycle;
        }
    }

    if (!r.started) {
        r.started = true;
        Startup(r);
        Fire(r, &TweenRecord::onStart);
        if (!Alive(r)) return false;
    }
    if (r.isSequence) {
        AdvanceSequence(r, r.cycle, cycle, time);
        if (r.killed) return false;
    } else {
        Apply(r, cycle, time);
    }
    r.cycle = cycle;
    Fire(r, &TweenRecord::onUpdate);
    if (r.killed) return false;

    if (done > r.completedLoops) {
        const int fires = std::min(done - r.completedLoops, kMaxStepCompletesPerStep);
        r.completedLoops = done;
        for (int i = 0; i < fires; ++i) {
            Fire(r, &TweenRecord::onStepComplete);
            if (r.killed) return false;
        }
    } else {
        r.completedLoops = done;
    }
    const bool atEnd = !r.endless() && position >= full;
    if (atEnd && !r.completed) {
        r.completed = true;
        Fire(r, &TweenRecord::onComplete);
        if (r.killed) return false;
    } else if (!atEnd) {
        r.completed = false;
    }
    return true;
}

void TweenManager::AdvanceSequence(TweenRecord& s, int fromCycle, int toCycle, double toTime) {
    // A yoyo sequence plays its odd cycles backwards: the same items, the head running from end to start.
    auto local = [&](int c, double t) {
        return s.loopType == LoopType::Yoyo && (c & 1) ? s.duration - t : t;
    };
    auto rewindItems = [&] {
        for (size_t i = s.items.size(); i-- > 0;) {
            if (s.items[i].child == kNoRecord) continue;
            TweenRecord& c = mRecords[s.items[i].child];
            if (!c.killed && c.started) Rewind(c);
        }
        s.head = -1;
    };
    if (toCycle == fromCycle) {
        Traverse(s, s.head, local(toCycle, toTime));
        return;
    }
    if (toCycle < fromCycle) {  // jumped back across cycles: replay from the start of the target cycle
        rewindItems();
        if (s.loopType == LoopType::Yoyo && (toCycle & 1)) {
            Traverse(s, -1, s.duration);
            if (s.killed) return;
        }
        Traverse(s, s.head, local(toCycle, toTime));
        return;
    }
    Traverse(s, s.head, local(fromCycle, s.duration));  // finish the cycle it was in
    if (s.killed) return;
    // Whole cycles jumped over: only how many (odd or even) matters for where a yoyo stands.
    const int skipped = toCycle - fromCycle - 1;
    const int replay = skipped <= kMaxReplayedCycles ? skipped : kMaxReplayedCycles + (skipped & 1);
    for (int c = toCycle - replay; c <= toCycle; ++c) {
        if (s.loopType != LoopType::Yoyo) rewindItems();
        Traverse(s, s.head, c == toCycle ? local(c, toTime) : local(c, s.duration));
        if (s.killed) return;
    }
}

// Moves a sequence's head from `from` to `to` (its own time, one cycle), running the items it passes.
// Forwards, a callback fires when from < at <= to; backwards when to <= at < from, so each crossing of
// it fires once, and a head starting at -1 fires the items at 0. Both bounds carry the same small
// tolerance, so an item at 0.25 fires in the frame whose summed time is 0.2499999999.
void TweenManager::Traverse(TweenRecord& s, double from, double to) {
    if (to >= from) {
        for (size_t i = 0; i < s.items.size(); ++i) {
            SequenceItem& it = s.items[i];
            if (it.child == kNoRecord) {
                if (from + kTimeEpsilon < it.at && it.at <= to + kTimeEpsilon && it.callback) {
                    it.callback();
                    if (s.killed) return;
                }
                continue;
            }
            TweenRecord& c = mRecords[it.child];
            if (c.killed || to + kTimeEpsilon < it.at) continue;
            const double length = c.FullDuration();
            if (c.completed && from + kTimeEpsilon >= it.at + length) continue;
            Goto(c, std::min(to - it.at, length));
            if (s.killed) return;
        }
    } else {
        for (size_t i = s.items.size(); i-- > 0;) {
            SequenceItem& it = s.items[i];
            if (it.child == kNoRecord) {
                if (to - kTimeEpsilon <= it.at && it.at < from - kTimeEpsilon && it.callback) {
                    it.callback();
                    if (s.killed) return;
                }
                continue;
            }
            TweenRecord& c = mRecords[it.child];
            if (c.killed || !c.started || from - kTimeEpsilon <= it.at || to >= it.at + c.FullDuration())
                continue;
            Goto(c, std::max(0.0, to - it.at));
            if (s.killed) return;
        }
    }
    s.head = to;
}

void TweenManager::Rewind(TweenRecord& r) {
    if (r.isSequence) {
        // Latest first, so where several items drive one value the earliest one's start is what stays.
        for (size_t i = r.items.size(); i-- > 0;) {
            if (r.items[i].child == kNoRecord) continue;
            TweenRecord& c = mRecords[r.items[i].child];
            if (!c.killed && c.started) Rewind(c);
        }
        r.head = -1;
    } else if (r.started && Alive(r)) {
        Apply(r, 0, 0);
    }
    r.position = 0;
    r.cycle = 0;
    r.completedLoops = 0;
    r.completed = false;
}

void TweenManager::CompleteRecord(TweenRecord& r) {
    if (r.killed) return;
    if (r.endless()) {
        Log::Debug("Tween complete ignored: endless loops have no end");
        return;
    }
    if (!r.completed) Goto(r, r.FullDuration());
    if (!r.killed && r.completed && r.autoKill && r.parent == kNoRecord) KillRecord(r);
}

void TweenManager::KillRecord(TweenRecord& r) {
    if (r.killed) return;
    r.killed = true;
    r.playing = false;
    for (SequenceItem& it : r.items)
        if (it.child != kNoRecord) KillRecord(mRecords[it.child]);
    Fire(r, &TweenRecord::onKill);
    mNeedsSweep = true;
}

void TweenManager::Release(TweenRecord& r) {
    for (SequenceItem& it : r.items)
        if (it.child != kNoRecord) Release(mRecords[it.child]);
    const uint32_t index = r.index;
    const uint32_t generation = r.generation == UINT32_MAX ? 1 : r.generation + 1;
    // The item list keeps its capacity, so the next sequence built in this slot does not allocate.
    std::vector<SequenceItem> items = std::move(r.items);
    items.clear();
    r = TweenRecord{};
    r.index = index;
    r.generation = generation;
    r.items = std::move(items);
    mFree.push_back(index);
}

void TweenManager::Sweep() {
    mNeedsSweep = false;
    size_t kept = 0;
    for (size_t i = 0; i < mActive.size(); ++i) {
        TweenRecord& r = mRecords[mActive[i]];
        if (!r.inUse || r.parent != kNoRecord) continue;  // now played by its sequence
        if (r.killed) {
            Release(r);
            continue;
        }
        mActive[kept++] = mActive[i];
    }
    mActive.resize(kept);
}

// ---- the frame ----

void TweenManager::Update(double deltaTime, double unscaledDeltaTime) {
    if (!(deltaTime > 0) || !std::isfinite(deltaTime)) deltaTime = 0;
    if (!(unscaledDeltaTime > 0) || !std::isfinite(unscaledDeltaTime)) unscaledDeltaTime = 0;
    Busy busy(*this);  // releases what died when the pass ends
    // Tweens created by callbacks during this pass wait for the next frame.
    for (size_t i = 0, n = mActive.size(); i < n; ++i) {
        TweenRecord& r = mRecords[mActive[i]];
        if (!r.inUse || r.killed || r.parent != kNoRecord || !Alive(r)) continue;
        if (r.completed) {
            if (r.autoKill) KillRecord(r);
            continue;
        }
        if (!r.playing) continue;
        if (!Goto(r, r.position + (r.realTime ? unscaledDeltaTime : deltaTime))) continue;
        if (r.completed && r.autoKill) KillRecord(r);
    }
}

void TweenManager::Update(const Clock& clock) {
    Update(clock.deltaTime(), clock.unscaledDeltaTime());
}

// ---- by target ----

int TweenManager::Kill(const Object& target, bool complete) {
    Busy busy(*this);
    int killed = 0;
    for (size_t i = 0, n = mActive.size(); i < n; ++i) {
        TweenRecord& r = mRecords[mActive[i]];
        if (!r.inUse || r.killed || r.parent != kNoRecord || !r.hasTarget || r.target.Identity() != &target)
            continue;
        if (complete) CompleteRecord(r);
        KillRecord(r);
        ++killed;
    }
    return killed;
}

void TweenManager::KillAll(bool complete) {
    Busy busy(*this);
    for (size_t i = 0, n = mActive.size(); i < n; ++i) {
        TweenRecord& r = mRecords[mActive[i]];
        if (!r.inUse || r.killed || r.parent != kNoRecord) continue;
        if (complete) CompleteRecord(r);
        KillRecord(r);
    }
}

bool TweenManager::IsTweening(const Object& target) const {
    for (uint32_t index : mActive) {
        const TweenRecord& r = mRecords[index];
        if (r.inUse && !r.killed && !r.completed && r.parent == kNoRecord && r.hasTarget &&
            r.target.Identity() == &target && r.target)
            return true;
    }
    return false;
}

size_t TweenManager::activeCount() const {
    return size_t(std::count_if(mActive.begin(), mActive.end(), [&](uint32_t index) {
        const TweenRecord& r = mRecords[index];
        return r.inUse && !r.killed && r.parent == kNoRecord;
    }));
}

}  // namespace tu
