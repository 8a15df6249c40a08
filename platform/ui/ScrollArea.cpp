/*
 * Scrolls a content rectangle under a viewport by turning drags, coasting, spring back and direct
 * requests into writes of its anchored position. ComputeBounds brings both boxes into the
 * content's parent space, OffsetFor measures how far an edge is overstepped, and MoveContent
 * applies the result. BeginDrag stores the origin that later Drag calls measure from; Step samples
 * the drag's speed and spends it once EndDrag has cleared mDragging. NotifyIfMoved compares with
 * the last reported position, so an unchanged one raises no event.
 */
#include "platform/ui/ScrollArea.h"

#include <algorithm>
#include <cmath>
#include <glm/mat4x4.hpp>

#include "platform/core/GameObject.h"
#include "platform/time/Clock.h"

namespace tu {

namespace {

UiRect BoxOf(const glm::mat4& m, const UiRect& r) {
    const glm::vec2 corners[4] = {r.min, {r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
    UiRect box;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 p(m * glm::vec4(corners[i], 0.0f, 1.0f));
        // The first corner seeds the box; starting from the default zeros would pull the origin
        // into it.
        box.min = i ? glm::min(box.min, p) : p;
        box.max = i ? glm::max(box.max, p) : p;
    }
    return box;
}

// Visible share of an overshoot: grows ever more slowly, never beyond the viewport's size.
float Rubber(float overshoot, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // About 55% of a small pull shows: with a 1000 unit view, an overshoot of 100 gives (1 − 1 /
    // 1.055) × 1000, roughly 52.
    float d = (1.0f - 1.0f / (std::abs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overshoot < 0.0f ? -d : d;
}

// Critically damped approach to `target`, settling in about `smoothTime`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(−x). From rest at 0 towards 100 with smoothTime 0.1 and dt 0.02, x is 0.4,
    // decay about 0.67 and the result about 6.2.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never step past the target.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}

}  // namespace

RectTransform* ScrollArea::ViewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject().GetComponent<RectTransform>();
}

bool ScrollArea::ComputeBounds(Bounds& out) {
    RectTransform* c = content.get();
    RectTransform* v = ViewRect();
    if (!c || !v) return false;
    // The anchored position has to reach the transform first, because contentLocal is read from
    // there.
    c->SyncTransform();
    glm::mat4 contentLocal = RectTransform::LocalMatrixOf(c->transform());
    // Cancelling the content's own matrix leaves its parent's, a space that does not move as the
    // content scrolls.
    glm::mat4 parentToCanvas = c->LocalToCanvasMatrix() * glm::inverse(contentLocal);
    glm::mat4 viewToParent = glm::inverse(parentToCanvas) * v->LocalToCanvasMatrix();
    out.view = BoxOf(viewToParent, v->rect());
    out.content = BoxOf(contentLocal, c->rect());
    return true;
}

// The correction still needed after moving by delta, zero on an axis that is switched off. A view
// of 0..800 with content at −1250..750 gives +50, which closes the gap at the top.
glm::vec2 ScrollArea::OffsetFor(const Bounds& b, glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    RectTransform* c = content.get();
    const bool axis[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!axis[a]) continue;
        float cmin = b.content.min[a] + delta[a], cmax = b.content.max[a] + delta[a];
        float vmin = b.view.min[a], vmax = b.view.max[a];
        // Content smaller than the view rests by its pivot: treat it as grown to the view's size.
        float excess = (vmax - vmin) - (cmax - cmin);
        // Content 300 high with pivot 1 in a view 800 high has an excess of 500, all added below,
        // so it rests at the top.
        if (excess > 0.0f) {
            float p = c ? c->pivot[a] : 0.5f;
            cmin -= excess * p;
            cmax += excess * (1.0f - p);
        }
        if (cmin > vmin)
            offset[a] = vmin - cmin;
        else if (cmax < vmax)
            offset[a] = vmax - cmax;
    }
    return offset;
}

glm::vec2 ScrollArea::OverflowOffset() {
    Bounds b;
    return ComputeBounds(b) ? OffsetFor(b, glm::vec2(0.0f)) : glm::vec2(0.0f);
}

void ScrollArea::MoveContent(glm::vec2 anchored) {
    if (RectTransform* c = content.get()) c->SetAnchoredPosition(anchored);
}

void ScrollArea::NotifyIfMoved() {
    RectTransform* c = content.get();
    if (!c) return;
    glm::vec2 p = c->anchoredPosition();
    if (mNotified && p == mLastNotified) return;
    bool first = !mNotified;
    mNotified = true;
    // Stored before Invoke, so a listener that sets the same position again does not recurse.
    mLastNotified = p;
    if (!first) onValueChanged.Invoke(normalizedPosition());
}

// Must run before a move; otherwise NotifyIfMoved would take the first moved position as its
// starting point and raise nothing.
void ScrollArea::TakeBaseline() {
    if (mNotified || !content) return;
    mLastNotified = content->anchoredPosition();
    mNotified = true;
}

glm::vec2 ScrollArea::normalizedPosition() {
    Bounds b;
    if (!ComputeBounds(b)) return glm::vec2(0.0f);
    glm::vec2 out(0.0f);
    for (int a = 0; a < 2; ++a) {
        float range = b.content.size()[a] - b.view.size()[a];
        if (range > 0.0f) out[a] = (b.view.min[a] - b.content.min[a]) / range;
    }
    return out;
}

void ScrollArea::SetNormalizedPosition(glm::vec2 position) {
    Bounds b;
    if (!ComputeBounds(b)) return;
    TakeBaseline();
    glm::vec2 anchored = content->anchoredPosition();
    const bool axis[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        float range = b.content.size()[a] - b.view.size()[a];
        if (!axis[a] || range <= 0.0f || !std::isfinite(position[a])) continue;
        // With a view of 0..800 and content at −1200..800 the range is 1200; position 0.25 wants
        // the minimum at −300, so the content moves by +900.
        float wantMin = b.view.min[a] - std::clamp(position[a], 0.0f, 1.0f) * range;
        anchored[a] += wantMin - b.content.min[a];
    }
    MoveContent(anchored);
    mVelocity = glm::vec2(0.0f);
    NotifyIfMoved();
}

void ScrollArea::BeginDrag(glm::vec2 screenPoint) {
    RectTransform* v = ViewRect();
    if (!content || !v) return;
    if (!v->ScreenPointToLocal(screenPoint, mDragStartCursor)) return;
    mDragStartContent = content->anchoredPosition();
    mVelocity = glm::vec2(0.0f);
    mHasPrev = false;
    mDragging = true;
}

void ScrollArea::Drag(glm::vec2 screenPoint) {
    RectTransform* v = ViewRect();
    if (!mDragging || !content || !v) return;
    TakeBaseline();
    glm::vec2 cursor;
    if (!v->ScreenPointToLocal(screenPoint, cursor)) return;
    Bounds b;
    if (!ComputeBounds(b)) return;
    // The finger's travel, from viewport space into the space the content moves in.
    RectTransform* c = content.get();
    glm::mat4 contentLocal = RectTransform::LocalMatrixOf(c->transform());
    glm::mat4 parentToCanvas = c->LocalToCanvasMatrix() * glm::inverse(contentLocal);
    glm::mat4 viewToParent = glm::inverse(parentToCanvas) * v->LocalToCanvasMatrix();
    // The zero w makes this a direction: rotation and scale apply, the offset between the spaces
    // does not.
    glm::vec2 travel(viewToParent * glm::vec4(cursor - mDragStartCursor, 0.0f, 0.0f));

    glm::vec2 current = c->anchoredPosition();
    // Measured from the start of the drag, so resistance applied to earlier events does not build
    // up.
    glm::vec2 target = mDragStartContent + travel;
    if (!horizontal) target.x = current.x;
    if (!vertical) target.y = current.y;
    glm::vec2 offset = OffsetFor(b, target - current);
    if (movementType == MovementType::Clamped) {
        target += offset;
    } else if (movementType == MovementType::Elastic) {
        // The whole offset would return the content to the edge; taking Rubber off it leaves part
        // of the pull visible, about 52 of 100 units in a 1000 unit view.
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0.0f) target[a] += offset[a] - Rubber(offset[a], b.view.size()[a]);
    }
    MoveContent(target);
    NotifyIfMoved();
}

// mVelocity is kept, so the next Step can coast or spring back with it.
void ScrollArea::EndDrag() {
    mDragging = false;
}

void ScrollArea::Step(float dt) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!(dt > 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    TakeBaseline();
    glm::vec2 pos = c->anchoredPosition();
    Bounds b;
    if (!ComputeBounds(b)) return;
    glm::vec2 offset = OffsetFor(b, glm::vec2(0.0f));

    if (!mDragging && (offset != glm::vec2(0.0f) || mVelocity != glm::vec2(0.0f))) {
        glm::vec2 next = pos;
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
                float target = pos[a] + offset[a];
                if (elasticity <= 0.0f || dt <= 0.0f) {
                    next[a] = dt > 0.0f ? target : pos[a];
                    if (dt > 0.0f) mVelocity[a] = 0.0f;
                } else {
                    next[a] = SmoothDamp(pos[a], target, mVelocity[a], elasticity, dt);
                    if (std::abs(next[a] - target) < 0.01f) next[a] = target, mVelocity[a] = 0.0f;
                }
            } else if (inertia) {
                // The power of dt ties the loss to elapsed time, not to the frame count: at 0.135,
                // a speed of 1000 is about 367 after half a second.
                mVelocity[a] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
                if (std::abs(mVelocity[a]) < 1.0f) mVelocity[a] = 0.0f;
                next[a] += mVelocity[a] * dt;
            } else {
                mVelocity[a] = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Tested at the planned position, so the content stops on the edge within this frame
            // and loses its speed on that axis.
            glm::vec2 fix = OffsetFor(b, next - pos);
            next += fix;
            for (int a = 0; a < 2; ++a)
                if (fix[a] != 0.0f) mVelocity[a] = 0.0f;
        }
        if (next != pos) MoveContent(next);
        pos = next;
    }
    // BeginDrag clears mHasPrev, so the first step of a drag only records a position and earlier
    // movement does not count as finger speed.
    if (mDragging && inertia && dt > 0.0f && mHasPrev) {
        glm::vec2 frameVelocity = (pos - mPrevPosition) / dt;
        // At 60 frames a second the new sample weighs about a sixth, so one uneven frame does not
        // decide the release speed.
        mVelocity = glm::mix(mVelocity, frameVelocity, std::min(dt * 10.0f, 1.0f));
    }
    mPrevPosition = pos;
    mHasPrev = true;
    NotifyIfMoved();
}

void ScrollArea::LateUpdate() {
    Step(float(Clock::Main().unscaledDeltaTime()));
}

void ScrollArea::OnDisable() {
    mDragging = false;
    mVelocity = glm::vec2(0.0f);
    mHasPrev = false;
}

}  // namespace tu
