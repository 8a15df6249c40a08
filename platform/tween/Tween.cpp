/*
 * Implements the handles through which callers configure and control tweens and sequences. A
 * handle holds only a manager serial and an id, and looks its record up again on each call, so it
 * can outlive both; calls on a tween that is gone do nothing. Settings pass through Editable,
 * which decides whether the record may still change, while play control goes through the manager.
 * Sequences are built by placing tweens, gaps and callbacks on a timeline that must be complete
 * before the sequence starts.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenRecord.h"

namespace tu {

using detail::kNoRecord;
using detail::TweenRecord;

TweenHandle::TweenHandle(const TweenManager& manager, TweenId id) : mManager(manager.mSerial), mId(id) {}

TweenManager* TweenHandle::manager() const {
    return TweenManager::FromSerial(mManager);
}

// Null when the manager or the record cannot be found. Callers must also test killed, because a
// killed record can still turn up here.
TweenRecord* TweenHandle::Record() const {
    TweenManager* m = manager();
    return m ? m->Find(mId) : nullptr;
}

// ---- queries ----

bool TweenHandle::IsActive() const {
    const TweenRecord* r = Record();
    return r && !r->killed;
}
bool TweenHandle::IsPlaying() const {
    const TweenRecord* r = Record();
    return r && !r->killed && r->playing && !r->completed;
}
bool TweenHandle::IsComplete() const {
    const TweenRecord* r = Record();
    return r && !r->killed && r->completed;
}
double TweenHandle::Elapsed() const {
    const TweenRecord* r = Record();
    // The position includes the delay: with a delay of 1, position 0.4 reads as 0 and position 1.5
    // as 0.5.
    return r && !r->killed ? std::max(0.0, r->position - r->delay) : 0.0;
}
double TweenHandle::Duration(bool includeLoops) const {
    const TweenRecord* r = Record();
    if (!r || r->killed) return 0.0;
    if (!includeLoops) return r->duration;
    // The delay is not part of the total: a duration of 2 with 3 loops gives 6.
    return r->endless() ? std::numeric_limits<double>::infinity() : r->duration * r->loops;
}
int TweenHandle::CompletedLoops() const {
    const TweenRecord* r = Record();
    return r && !r->killed ? r->completedLoops : 0;
}

// ---- settings ----
// Settings shape the timeline, so most are taken only before a tween has run; a tween inside a sequence
// still takes them until the sequence starts, except those that only the top level has (update mode,
// play state).

template <typename Self>
TweenRecord* TweenControls<Self>::Editable(const char* what, bool beforeRunOnly) const {
    // Returns null when the setting must not be applied, and the setters then return self so that
    // a call chain carries on. A missing or killed tween is passed over silently; only one that
    // has already run gets a warning.
    TweenRecord* r = Record();
    if (!r || r->killed) return nullptr;
    if (beforeRunOnly && r->started) {
        Log::Warning("Tween ", what, " ignored: the tween has already run");
        return nullptr;
    }
    return r;
}

template <typename Self>
Self& TweenControls<Self>::SetEase(Ease ease) {
    return SetEase(ease, EaseParams{});
}
template <typename Self>
Self& TweenControls<Self>::SetEase(Ease ease, float overshoot) {
    // The one number fills both overshoot and amplitude, as the Back curves read the first and the
    // Elastic curves the second. The zero period lets Evaluate choose its default.
    return SetEase(ease, EaseParams{overshoot, overshoot, 0.0f});
}
template <typename Self>
Self& TweenControls<Self>::SetEase(Ease ease, float amplitude, float period) {
    return SetEase(ease, EaseParams{EaseParams{}.overshoot, amplitude, period});
}
// The other overloads end here. The ease may change while the tween runs, since Editable is called
// without the before-run limit.
template <typename Self>
Self& TweenControls<Self>::SetEase(Ease ease, const EaseParams& params) {
    TweenRecord* r = Editable("ease", false);
    if (!r) return self();
    if (r->isSequence) {
        Log::Warning("Tween ease ignored on a sequence: ease the tweens inside it");
        return self();
    }
    r->ease = ease;
    r->easeParams = params;
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetDelay(double seconds) {
    TweenRecord* r = Editable("delay", true);
    if (!r) return self();
    if (r->parent != kNoRecord) {
        Log::Warning("Tween delay ignored: the tween is already placed in a sequence");
        return self();
    }
    // Negative, infinite and NaN delays all become 0.
    r->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetLoops(int loops, LoopType type) {
    TweenRecord* r = Editable("loops", true);
    if (!r) return self();
    if (r->parent != kNoRecord) {
        Log::Warning("Tween loops ignored: the tween is already placed in a sequence");
        return self();
    }
    // Any negative count is stored as -1 and 0 is raised to 1: -5 becomes -1, 0 becomes 1 and 3
    // stays 3.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetUpdate(bool ignoreTimeScale) {
    TweenRecord* r = Editable("update mode", false);
    if (!r) return self();
    r->realTime = ignoreTimeScale;
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetRelative(bool relative) {
    TweenRecord* r = Editable("relative", true);
    if (!r) return self();
    // Asking for a relative sequence or punch is not an error; the flag just stays false.
    r->relative = relative && !r->isSequence && r->kind != detail::TweenValueKind::Punch;
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetTarget(Object& target) {
    TweenRecord* r = Editable("target", false);
    if (!r) return self();
    r->target = Ref<Object>(&target);
    // Kept apart from the reference so that a tween that never had a target can be told from one
    // whose target has gone.
    r->hasTarget = true;
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetLink(Component& owner) {
    TweenRecord* r = Editable("link", false);
    if (!r) return self();
    r->link = Ref<Component>(&owner);
    r->linkEpoch = owner.lifeEpoch();
    r->hasLink = true;
    // Like a task, a tween cannot belong to an owner that is not there: it would never be told it left.
    if (!owner.IsAlive() || !owner.gameObject().activeInHierarchy()) {
        Log::Warning("Tween killed: its owner on ", owner.gameObject().name, " is inactive");
        TweenManager& m = *manager();
        // Busy is held for the scope wherever this code goes on to complete, rewind or kill a
        // record, or calls its getter or setter. Pause and Play only flip a flag and do without
        // it.
        TweenManager::Busy busy(m);
        m.KillRecord(*r);
    }
    return self();
}

template <typename Self>
Self& TweenControls<Self>::SetAutoKill(bool autoKill) {
    TweenRecord* r = Editable("auto kill", false);
    if (!r) return self();
    r->autoKill = autoKill;
    return self();
}

// There is one slot for each kind of callback, so a second call replaces the first and an empty
// function clears it. The setter only stores: a callback set after its moment has passed is not
// called from here.
template <typename Self>
Self& TweenControls<Self>::OnStart(std::function<void()> f) {
    if (TweenRecord* r = Editable("callback", false)) r->onStart = std::move(f);
    return self();
}
template <typename Self>
Self& TweenControls<Self>::OnUpdate(std::function<void()> f) {
    if (TweenRecord* r = Editable("callback", false)) r->onUpdate = std::move(f);
    return self();
}
template <typename Self>
Self& TweenControls<Self>::OnStepComplete(std::function<void()> f) {
    if (TweenRecord* r = Editable("callback", false)) r->onStepComplete = std::move(f);
    return self();
}
template <typename Self>
Self& TweenControls<Self>::OnComplete(std::function<void()> f) {
    if (TweenRecord* r = Editable("callback", false)) r->onComplete = std::move(f);
    return self();
}
template <typename Self>
Self& TweenControls<Self>::OnKill(std::function<void()> f) {
    if (TweenRecord* r = Editable("callback", false)) r->onKill = std::move(f);
    return self();
}

// ---- control ----

template <typename Self>
Self& TweenControls<Self>::Pause() {
    TweenManager* m = manager();
    // Play state belongs to the top level, so the lookup goes through FindTopLevel, and a null
    // result leaves everything as it was.
    if (TweenRecord* r = m ? m->FindTopLevel(mId, "pause") : nullptr) r->playing = false;
    return self();
}
template <typename Self>
Self& TweenControls<Self>::Play() {
    TweenManager* m = manager();
    if (TweenRecord* r = m ? m->FindTopLevel(mId, "play") : nullptr) r->playing = true;
    return self();
}
template <typename Self>
Self& TweenControls<Self>::Restart() {
    TweenManager* m = manager();
    if (!m) return self();
    TweenManager::Busy busy(*m);
    if (TweenRecord* r = m->FindTopLevel(mId, "restart")) {
        // Rewinding alone would leave a paused tween paused, so playing is set as well. Goto below
        // moves the position and leaves the play state to the manager.
        m->Rewind(*r);
        r->playing = true;
    }
    return self();
}
template <typename Self>
Self& TweenControls<Self>::Goto(double seconds) {
    TweenManager* m = manager();
    if (!m) return self();
    TweenManager::Busy busy(*m);
    if (TweenRecord* r = m->FindTopLevel(mId, "goto")) m->Goto(*r, seconds);
    return self();
}
template <typename Self>
void TweenControls<Self>::Complete() {
    TweenManager* m = manager();
    if (!m) return;
    TweenManager::Busy busy(*m);
    if (TweenRecord* r = m->FindTopLevel(mId, "complete")) m->CompleteRecord(*r);
}
template <typename Self>
void TweenControls<Self>::Kill(bool complete) {
    TweenManager* m = manager();
    if (!m) return;
    TweenManager::Busy busy(*m);
    // Uses Find, not FindTopLevel as the other controls do, because a tween inside a sequence may
    // be killed too. For such a tween the complete flag is ignored.
    TweenRecord* r = m->Find(mId);
    if (!r || r->killed) return;
    // Inside a sequence a tween can still be stopped; the sequence then plays on without it.
    if (complete && r->parent == kNoRecord) m->CompleteRecord(*r);
    m->KillRecord(*r);
}

// The member templates are defined only in this file, so other files can link to them only for the
// types instantiated here. A new handle type needs its own line, after the definitions.
template class TweenControls<Tween>;
template class TweenControls<Sequence>;

// ---- tween ----

Tween& Tween::FromPacked(const glm::vec4& from, bool setImmediately) {
    TweenRecord* r = Record();
    if (!r || r->killed || r->isSequence || r->kind == detail::TweenValueKind::Punch || r->started) {
        if (r && !r->killed)
            Log::Warning("Tween from ignored: only a value tween that has not run has a start");
        return *this;
    }
    // Values of every tweened type are stored packed in a vec4. startFixed marks the start as
    // given by the caller.
    r->start = from;
    r->startFixed = true;
    if (setImmediately && r->set) {
        TweenManager& m = *manager();
        TweenManager::Busy busy(m);
        // Writes the start value at once, so the property does not show its old value until the
        // first update. The manager is asked first whether the tween may still touch its target.
        if (m.Alive(*r)) r->set(from);
    }
    return *this;
}

// Turns the tween round: the value it was heading for becomes the start, and the present value
// becomes the end. With the property at 2 and a target of 10 it runs from 10 to 2. Unlike the
// other overload it needs a getter, and it writes the new start at once.
Tween& Tween::From() {
    TweenRecord* r = Record();
    if (!r || r->killed || r->isSequence || r->kind == detail::TweenValueKind::Punch || r->started ||
        !r->get) {
        if (r && !r->killed)
            Log::Warning("Tween from ignored: only a value tween that has not run has a start");
        return *this;
    }
    TweenManager& m = *manager();
    TweenManager::Busy busy(m);
    if (!m.Alive(*r)) return *this;
    const glm::vec4 current = r->get();
    glm::vec4 from = r->end;
    // A relative end is an offset and has to be resolved against the present value: at 2 with an
    // offset of 3 the tween runs from 5 to 2. Rotations are combined by multiplication, not
    // addition. Both ends are then absolute, so the flag is cleared to keep the offset from being
    // applied again.
    if (r->relative) {
        from = r->kind == detail::TweenValueKind::Quat
                   ? TweenValue<glm::quat>::Pack(TweenValue<glm::quat>::Unpack(current) *
                                                 TweenValue<glm::quat>::Unpack(r->end))
                   : current + r->end;
        r->relative = false;
    }
    r->start = from;
    // Must follow the computation of from, which still reads the old end.
    r->end = current;
    r->startFixed = true;
    if (r->set) r->set(from);
    return *this;
}

// ---- sequence ----

Sequence& Sequence::Append(const TweenHandle& t) {
    // Append places the tween at the end of the timeline so far and Join at the start of the last
    // item: with duration 3 and lastItemAt 1 they use 3 and 1.
    if (TweenRecord* s = Record()) manager()->AddToSequence(mId, t, s->duration, false);
    return *this;
}
Sequence& Sequence::Join(const TweenHandle& t) {
    if (TweenRecord* s = Record()) manager()->AddToSequence(mId, t, s->lastItemAt, false);
    return *this;
}
Sequence& Sequence::Insert(double at, const TweenHandle& t) {
    if (TweenManager* m = manager()) m->AddToSequence(mId, t, std::isfinite(at) ? at : 0.0, false);
    return *this;
}
Sequence& Sequence::Prepend(const TweenHandle& t) {
    // Position 0 with the last argument true, which is false for the other three ways of adding a
    // tween.
    if (TweenManager* m = manager()) m->AddToSequence(mId, t, 0, true);
    return *this;
}

namespace {
// The gate for the interval and callback methods. It accepts null, so a lookup result can be
// passed in directly, and gives a warning only when the sequence exists but is closed to changes.
bool Buildable(TweenRecord* s) {
    if (!s || s->killed) return false;
    if (s->started || s->parent != kNoRecord) {
        Log::Warning("Sequence: nothing can be added once it has started or sits in another sequence");
        return false;
    }
    return true;
}
// Bad lengths count as 0, so an interval can lengthen a sequence but never shorten it.
double CleanInterval(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}
}  // namespace

Sequence& Sequence::AppendInterval(double seconds) {
    TweenRecord* s = Record();
    // A gap is nothing but extra duration: after 0.5 s on a sequence of 2 s, the next Append lands
    // at 2.5.
    if (Buildable(s)) s->duration += CleanInterval(seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(double seconds) {
    TweenRecord* s = Record();
    if (!Buildable(s)) return *this;
    // The existing items move later by the same amount as the duration grows, which leaves the gap
    // free at the front.
    manager()->ShiftItems(*s, CleanInterval(seconds));
    s->duration += CleanInterval(seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> f) {
    TweenRecord* s = Record();
    // The callback sits at the present end and adds no time, so a tween appended next starts at
    // that same moment.
    if (Buildable(s)) return InsertCallback(s->duration, std::move(f));
    return *this;
}
Sequence& Sequence::InsertCallback(double at, std::function<void()> f) {
    TweenRecord* s = Record();
    if (!Buildable(s)) return *this;
    at = std::isfinite(at) && at > 0 ? at : 0.0;
    // The search needs items sorted by time, and inserting at the place found keeps them so.
    // upper_bound goes past equal times: with items at 0, 1, 1 and 2, a callback at 1 lands just
    // before the 2, so callbacks at one moment stay in the order they were added.
    auto pos = std::upper_bound(s->items.begin(), s->items.end(), at,
                                [](double t, const detail::SequenceItem& it) { return t < it.at; });
    // kNoRecord marks an item that carries a callback and no tween. lastItemAt is left alone, so a
    // later Join does not line up with the callback.
    s->items.insert(pos, detail::SequenceItem{at, kNoRecord, std::move(f)});
    // A callback beyond the end stretches the sequence so that it is reached: with duration 2, one
    // at 3 makes it 3, while one at 1 changes nothing.
    s->duration = std::max(s->duration, at);
    return *this;
}

}  // namespace tu
