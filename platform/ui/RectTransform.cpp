/*
 * Resolves anchors, pivot and size against the parent, and keeps the plain transform's position in
 * step with the anchored position. Sizes are found by climbing to the root canvas, which supplies
 * its own. SyncTransform works both ways: it writes the layout into the transform, but first
 * adopts a move someone made there directly. Matrix and screen queries therefore sync each widget
 * on the way up before using its transform, and convert to pixels through the root canvas.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"

namespace tu {

namespace {

bool IsRootCanvasObject(const GameObject& o) {
    Canvas* c = o.GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

}  // namespace

// Applied to a point from right to left: scale, then rotation, then translation, so scaling and
// turning happen around the pivot.
glm::mat4 RectTransform::LocalMatrixOf(const Transform& t) {
    return glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
           glm::scale(glm::mat4(1.0f), t.localScale);
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    return Canvas::RootOf(gameObject());
}

glm::vec2 RectTransform::size() const {
    // The root canvas ignores its own anchors and ends the recursion. Nothing is cached, so each
    // call climbs the parents again.
    if (Canvas* c = gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) return c->size();
    RectTransform* p = parentRect();
    return SizeIn(p ? p->size() : glm::vec2(0.0f));
}

UiRect RectTransform::RectIn(glm::vec2 parentSize) const {
    glm::vec2 s = SizeIn(parentSize);
    // Local space has its origin at the pivot: 200 by 100 with a centred pivot runs from (-100,
    // -50) to (100, 50), and with pivot (0, 1) from (0, -100) to (200, 0).
    return {-pivot * s, (glm::vec2(1.0f) - pivot) * s};
}

UiRect RectTransform::rect() const {
    glm::vec2 s = size();
    return {-pivot * s, (glm::vec2(1.0f) - pivot) * s};
}

void RectTransform::SetSize(glm::vec2 s) {
    RectTransform* p = parentRect();
    glm::vec2 parentSize = p ? p->size() : glm::vec2(0.0f);
    // Only the part the anchors don't already span is stored. Stretched across a parent 1080 wide,
    // a wanted width of 900 gives -180.
    sizeDelta = s - (anchorMax - anchorMin) * parentSize;
}

void RectTransform::Stretch(float inset) {
    anchorMin = glm::vec2(0.0f);
    anchorMax = glm::vec2(1.0f);
    // The inset is taken off both sides: 20 in a parent 1080 wide leaves 1040, evenly placed when
    // the pivot is centred.
    sizeDelta = glm::vec2(-2.0f * inset);
    SetAnchoredPosition(glm::vec2(0.0f));
}

glm::vec2 RectTransform::PivotPositionIn(const UiRect& parent) const {
    glm::vec2 a0 = parent.min + anchorMin * parent.size();
    glm::vec2 a1 = parent.min + anchorMax * parent.size();
    // The reference point lies between the anchors in proportion to the pivot, so full-stretch
    // anchors with a centred pivot refer to the parent's centre.
    return a0 + (a1 - a0) * pivot + mAnchored;
}

void RectTransform::SyncTransform(const UiRect* parent) {
    glm::vec3& local = transform().localPosition;
    UiRect p = parent ? *parent : UiRect{};
    glm::vec2 anchorRef = PivotPositionIn(p) - mAnchored;
    // Any difference from the last written position is a foreign move. With the reference at 100
    // and an offset of 20, 120 is written; if a tween sets 150, the offset becomes 50. If instead
    // the parent's resize moves the reference to 200, the offset stays 20 and 220 is written.
    // Before the first write there is nothing to compare, so the layout wins.
    if (mWritten && (local.x != mWrittenLocal.x || local.y != mWrittenLocal.y)) {
        // Someone moved the transform directly (a tween, a world-position move, re-parenting).
        mAnchored = glm::vec2(local) - anchorRef;
    }
    // Only x and y belong to the layout; z stays as it was set.
    local.x = anchorRef.x + mAnchored.x;
    local.y = anchorRef.y + mAnchored.y;
    mWrittenLocal = glm::vec2(local);
    mWritten = true;
}

void RectTransform::SyncTransform() {
    if (IsRootCanvasObject(gameObject())) return;  // the canvas covers the screen; its transform is unused
    RectTransform* p = parentRect();
    if (p) {
        UiRect pr = p->rect();
        SyncTransform(&pr);
    } else {
        SyncTransform(nullptr);
    }
}

glm::vec2 RectTransform::anchoredPosition() {
    // Syncing first makes a direct move of the transform show up in the result.
    SyncTransform();
    return mAnchored;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    SyncTransform();  // adopt any pending foreign move first, so it is not mistaken for one later
    mAnchored = position;
    SyncTransform();
}

glm::mat4 RectTransform::LocalToCanvasMatrix() {
    glm::mat4 m(1.0f);
    // The root canvas is left out because its own space is the target. Each parent's matrix goes
    // on the left, so it acts after the child's.
    for (GameObject* o = &gameObject(); o && !IsRootCanvasObject(*o); o = o->parent()) {
        if (RectTransform* rt = o->GetComponent<RectTransform>()) rt->SyncTransform();
        m = LocalMatrixOf(o->transform()) * m;
    }
    return m;
}

std::array<glm::vec2, 4> RectTransform::ScreenCorners() {
    std::array<glm::vec2, 4> out{};
    Canvas* c = canvas();
    if (!c) return out;
    glm::mat4 m = LocalToCanvasMatrix();
    UiRect r = rect();
    const glm::vec2 local[4] = {r.min, {r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
    for (int i = 0; i < 4; ++i) out[i] = c->CanvasToScreen(glm::vec2(m * glm::vec4(local[i], 0.0f, 1.0f)));
    return out;
}

UiRect RectTransform::ScreenRect() {
    auto c = ScreenCorners();
    // The box is rebuilt from all four corners, since rotation or the flip of the y axis means
    // local minimum and screen minimum need not be the same corner.
    UiRect r{c[0], c[0]};
    for (auto& p : c) {
        r.min = glm::min(r.min, p);
        r.max = glm::max(r.max, p);
    }
    return r;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) {
    // Testing in local space follows the widget's rotation, where ScreenRect would also accept the
    // empty corners of its bounding box.
    glm::vec2 local;
    return ScreenPointToLocal(screen, local) && rect().Contains(local);
}

bool RectTransform::ScreenPointToLocal(glm::vec2 screen, glm::vec2& local) {
    local = glm::vec2(0.0f);
    Canvas* c = canvas();
    if (!c) return false;
    glm::mat4 inv = glm::inverse(LocalToCanvasMatrix());
    glm::vec4 p = inv * glm::vec4(c->ScreenToCanvas(screen), 0.0f, 1.0f);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;  // collapsed (zero scale)
    local = glm::vec2(p);
    return true;
}

glm::vec2 RectTransform::PivotScreenPosition() {
    Canvas* c = canvas();
    if (!c) return glm::vec2(0.0f);
    return c->CanvasToScreen(glm::vec2(LocalToCanvasMatrix() * glm::vec4(0, 0, 0, 1)));
}

void RectTransform::SetPivotScreenPosition(glm::vec2 screen) {
    Canvas* c = canvas();
    if (!c) {
        Log::Warning("RectTransform ", gameObject().name, ": not on a canvas, cannot place it on screen");
        return;
    }
    glm::vec2 inParent;
    RectTransform* p = parentRect();
    // The parent's local space is the one localPosition is measured in, so the converted point can
    // be stored directly.
    bool ok = p ? p->ScreenPointToLocal(screen, inParent) : false;
    if (!ok) {
        Log::Warning("RectTransform ", gameObject().name, ": parent has no usable placement on screen");
        return;
    }
    // The first sync makes sure a written position exists to compare with; without it, a widget
    // never synced before would have its new position overwritten by the layout. The second then
    // turns the move into an anchored offset.
    SyncTransform();
    transform().localPosition.x = inParent.x;
    transform().localPosition.y = inParent.y;
    SyncTransform();
}

}  // namespace tu
