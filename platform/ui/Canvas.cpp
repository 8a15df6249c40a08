/*
 * Turns the widget tree under a canvas into placed rects, draw items and lists of hit graphics.
 * One walk down the tree does all three jobs, and the output pointers set on it decide which
 * results are collected. Enabled canvases enter themselves in a shared registry, from which the
 * scene-wide functions pick the root canvases in back-to-front order. Canvas units have their
 * origin at the screen's centre with y up, screen pixels start at the top left with y down, and
 * scaleFactor links the two.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/mat4x4.hpp>

#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace tu {

// The kind alone decides the cast, so whoever fills an item must set a kind that matches the
// graphic.
const Image* UiDrawItem::image() const {
    return kind == Kind::Image ? static_cast<const Image*>(graphic) : nullptr;
}
const Text* UiDrawItem::text() const {
    return kind == Kind::Text ? static_cast<const Text*>(graphic) : nullptr;
}

namespace {

// A local static is created on first use, so it does not depend on initialization order. The
// pointers are not owned; OnDisable has to take each one out again.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Inside a convex quad of either winding (the y flip to screen pixels reverses it); a collapsed quad
// contains nothing.
bool InQuad(const std::array<glm::vec2, 4>& q, glm::vec2 p) {
    // The cross product of the diagonals is twice the signed area. For the corners (0,0), (0,1),
    // (1,1), (1,0) it is -2, the minus meaning clockwise with y up.
    float area = Cross(q[2] - q[0], q[3] - q[1]);
    if (std::abs(area) < 1e-6f) return false;
    for (int i = 0; i < 4; ++i) {
        float c = Cross(q[(i + 1) % 4] - q[i], p - q[i]);
        // A sign opposite to the area's puts the point outside this edge; a point exactly on the
        // edge gives 0 and counts as inside.
        if (c * area < 0.0f) return false;
    }
    return true;
}

// Sibling indices from the scene root down: the hierarchy order of two objects is the order of these.
std::vector<int> HierarchyKey(const GameObject& o) {
    // The third child of the second root gets {1, 2}. Its parent's key {1} is a prefix and
    // compares smaller, so parents come before their children.
    std::vector<int> key;
    for (const GameObject* g = &o; g; g = g->parent()) key.push_back(g->GetSiblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace

void Canvas::OnEnable() {
    Registry().push_back(this);
}

void Canvas::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::RootOf(const GameObject& object) {
    // The climb does not stop at the first canvas: each one higher up replaces the last, leaving
    // the outermost, or null if there is none.
    Canvas* found = nullptr;
    for (const GameObject* o = &object; o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

float Canvas::scaleFactor() const {
    const Screen& s = Screen::Main();
    float f = 1.0f;
    switch (scaler.mode) {
        case ScaleMode::ConstantPixelSize:
            f = scaler.scaleFactor;
            break;
        case ScaleMode::ConstantPhysicalSize:
            f = scaler.referenceDpi > 0.0f ? s.dpi / scaler.referenceDpi * scaler.scaleFactor : 0.0f;
            break;
        case ScaleMode::ScaleWithScreenSize: {
            glm::vec2 ref = scaler.referenceResolution;
            // Written as a negated test so that NaN is rejected as well; the 0 leads to the 1:1
            // fallback below.
            if (!(ref.x > 0.0f && ref.y > 0.0f)) {
                f = 0.0f;
                break;
            }
            float rx = float(s.width) / ref.x, ry = float(s.height) / ref.y;
            // With a 1600x600 screen and an 800x600 reference, rx is 2 and ry is 1: Fit gives 1,
            // Fill gives 2, and an even match gives the square root of 2, about 1.41.
            switch (scaler.match) {
                case ScreenMatch::Fit:
                    f = std::min(rx, ry);
                    break;
                case ScreenMatch::Fill:
                    f = std::max(rx, ry);
                    break;
                case ScreenMatch::MatchWidthOrHeight: {
                    // In log space, so halfway between "twice as wide" and "half as tall" is 1.
                    float m = std::clamp(scaler.matchWidthOrHeight, 0.0f, 1.0f);
                    f = std::exp2(std::log2(rx) * (1.0f - m) + std::log2(ry) * m);
                    break;
                }
            }
            break;
        }
    }
    // Catches zero, negative, NaN and infinite factors, since the callers divide by the result.
    // The warning is given once per canvas, because this is worked out again on each call.
    if (!(f > 0.0f) || !std::isfinite(f)) {
        if (!mWarnedScale)
            Log::Warning("Canvas ", gameObject().name, ": scaler gives no usable scale, drawing at 1:1");
        mWarnedScale = true;
        return 1.0f;
    }
    return f;
}

glm::vec2 Canvas::size() const {
    const Screen& s = Screen::Main();
    return glm::vec2(float(s.width), float(s.height)) / scaleFactor();
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 p) const {
    const Screen& s = Screen::Main();
    float f = scaleFactor();
    // On a 1920x1080 screen at factor 2, (100, 50) becomes (1160, 440). ScreenToCanvas undoes
    // exactly this, so the two must change together.
    return {p.x * f + 0.5f * float(s.width), 0.5f * float(s.height) - p.y * f};
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 p) const {
    const Screen& s = Screen::Main();
    float f = scaleFactor();
    return {(p.x - 0.5f * float(s.width)) / f, (0.5f * float(s.height) - p.y) / f};
}

// One pass down the tree carrying what the parents decided: placement, group effect, button tint, clip.
struct Canvas::Walk {
    // What an object passes on to its children. Each visit works on its own copy, so changes reach
    // the descendants but not the siblings.
    struct Node {
        glm::mat4 toCanvas{1.0f};
        bool hasRect = false;
        UiRect rect;
        CanvasGroup::Effect group;
        glm::vec4 tint{1.0f};
        bool clipped = false;
        UiRect clip;
    };

    float scale = 1.0f;
    glm::vec2 screenSize{0.0f};
    // A null output switches that job off. With both null the walk still updates the transforms,
    // which is all UpdateLayout needs.
    std::vector<UiDrawItem>* draw = nullptr;
    std::vector<Graphic*>* hits = nullptr;
    glm::vec2 point{0.0f};

    glm::vec2 ToScreen(const glm::mat4& m, glm::vec2 local) const {
        glm::vec4 c = m * glm::vec4(local, 0.0f, 1.0f);
        return {c.x * scale + 0.5f * screenSize.x, 0.5f * screenSize.y - c.y * scale};
    }

    std::array<glm::vec2, 4> Corners(const Node& n) const {
        // The corners go round the rect, from bottom left over top left and top right to bottom
        // right; InQuad needs that order for its diagonals and edges.
        const UiRect& r = n.rect;
        return {ToScreen(n.toCanvas, r.min), ToScreen(n.toCanvas, {r.min.x, r.max.y}),
                ToScreen(n.toCanvas, r.max), ToScreen(n.toCanvas, {r.max.x, r.min.y})};
    }

    void Visit(GameObject& o, const Node& parent, bool isRoot) {
        if (!o.activeInHierarchy()) return;
        // One cast per component; at most a handful of widget parts per object.
        UiComponent* parts[8];
        uint8_t roles = 0;
        size_t count = 0;
        RectTransform* rt = nullptr;
        for (auto& c : o.components()) {
            auto* u = dynamic_cast<UiComponent*>(c.get());
            if (!u) continue;
            // Layout holds whether or not someone switched the component off.
            if ((u->uiRoles() & UiComponent::kRectRole) && !rt) rt = static_cast<RectTransform*>(u);
            if (!u->isActiveAndEnabled()) continue;
            if (count < 8) parts[count++] = u, roles |= u->uiRoles();
        }
        Node n = parent;
        // The root keeps the node Run prepared, whose rect is the whole screen. For the others
        // SyncTransform comes before LocalMatrixOf, because the matrix is read from the transform
        // it updates.
        if (!isRoot) {
            if (rt) rt->SyncTransform(parent.hasRect ? &parent.rect : nullptr);
            n.toCanvas = parent.toCanvas * RectTransform::LocalMatrixOf(o.transform());
            n.hasRect = rt != nullptr;
            n.rect = rt ? rt->RectIn(parent.hasRect ? parent.rect.size() : glm::vec2(0.0f)) : UiRect{};
        }
        auto each = [&](UiComponent::Role role, auto&& fn) {
            if (!(roles & role)) return;
            for (size_t i = 0; i < count; ++i)
                if (parts[i]->uiRoles() & role) fn(parts[i]);
        };
        // The order of these passes matters: the group comes first because the selectables read
        // its interactable flag, and both must be settled before the graphics use tint and alpha.
        each(UiComponent::kGroupRole,
             [&](UiComponent* u) { n.group = static_cast<CanvasGroup*>(u)->Apply(n.group); });
        each(UiComponent::kSelectableRole, [&](UiComponent* u) {
            n.tint *= static_cast<Selectable*>(u)->TransitionColorFor(n.group.interactable);
        });

        std::array<glm::vec2, 4> corners{};
        bool haveCorners = false;
        // Worked out on first use and kept for this object, so objects that need no corners skip
        // the matrix work.
        auto corner = [&]() -> const std::array<glm::vec2, 4>& {
            if (!haveCorners) corners = Corners(n), haveCorners = true;
            return corners;
        };
        each(UiComponent::kGraphicRole, [&](UiComponent* u) {
            auto* g = static_cast<Graphic*>(u);
            if (draw) {
                // The tint applies only to graphics that accept it, while the group's alpha fades
                // all of them. Whatever ends up with no alpha is left out of the list.
                glm::vec4 color = g->color * (g->tintedBySelectables() ? n.tint : glm::vec4(1.0f));
                color.a *= n.group.alpha;
                if (color.a > 0.0f) {
                    UiDrawItem item;
                    item.kind = g->tintedBySelectables() ? UiDrawItem::Kind::Image : UiDrawItem::Kind::Text;
                    item.graphic = g;
                    item.corners = corner();
                    item.color = color;
                    // The length of the matrix's x axis is the accumulated scale: 1.5 on a canvas
                    // at factor 2 makes 3 pixels per local unit.
                    item.pixelsPerUnit = glm::length(glm::vec2(n.toCanvas[0])) * scale;
                    item.clipped = n.clipped;
                    item.clip = n.clip;
                    draw->push_back(item);
                }
            }
            // Color plays no part here, so a fully transparent graphic can still be hit. The clip
            // is tested before the quad, which may need the corners computed.
            if (hits && g->raycastTarget && n.group.blocksRaycasts &&
                (!n.clipped || n.clip.Contains(point)) && InQuad(corner(), point))
                hits->push_back(g);
        });
        // Masks come after the graphics, so a mask clips its descendants but not the graphic on
        // its own object.
        each(UiComponent::kMaskRole, [&](UiComponent*) {
            if (!n.hasRect) return;
            const auto& q = corner();
            // The clip is an upright box in screen pixels, so a rotated mask clips to the bounds
            // of its corners. Nested masks can only narrow it.
            UiRect box{q[0], q[0]};
            for (auto& p : q) box.min = glm::min(box.min, p), box.max = glm::max(box.max, p);
            n.clip = n.clipped ? n.clip.Intersect(box) : box;
            n.clipped = true;
        });
        // Nothing under a clip that misses the point can be hit.
        if (!draw && hits && n.clipped && !n.clip.Contains(point)) return;
        // Children follow their parent in sibling order, which makes both outputs run from back to
        // front.
        for (size_t i = 0; i < o.childCount(); ++i) Visit(o.GetChild(i), n, false);
    }

    void Run(Canvas& canvas) {
        const Screen& s = Screen::Main();
        scale = canvas.scaleFactor();
        screenSize = {float(s.width), float(s.height)};
        Node root;
        root.hasRect = true;
        glm::vec2 size = screenSize / scale;
        // Centred on the origin: 1920x1080 at scale 2 spans (-480, -270) to (480, 270).
        root.rect = {-0.5f * size, 0.5f * size};
        Visit(canvas.gameObject(), root, true);
    }
};

void Canvas::UpdateLayout() {
    Walk w;
    w.Run(*this);
}

void Canvas::BuildDrawList(std::vector<UiDrawItem>& out) {
    Walk w;
    w.draw = &out;
    w.Run(*this);
}

void Canvas::Raycast(glm::vec2 screenPoint, std::vector<Graphic*>& out) {
    // Hits are appended without clearing out, which lets the scene-wide functions gather several
    // canvases in one list.
    Walk w;
    w.hits = &out;
    w.point = screenPoint;
    w.Run(*this);
}

std::vector<Canvas*> Canvas::RootCanvases(const Scene& scene) {
    std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
    for (Canvas* c : Registry())
        if (&c->scene() == &scene && c->isActiveAndEnabled() && c->isRootCanvas())
            keyed.emplace_back(HierarchyKey(c->gameObject()), c);
    // A lower sortingOrder comes first and is drawn underneath; equal orders fall back to the
    // hierarchy. The keys are built once beforehand, not in every comparison.
    std::sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder)
            return a.second->sortingOrder < b.second->sortingOrder;
        return a.first < b.first;
    });
    std::vector<Canvas*> out;
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

void Canvas::BuildDrawList(const Scene& scene, std::vector<UiDrawItem>& out) {
    for (Canvas* c : RootCanvases(scene)) c->BuildDrawList(out);
}

std::vector<Graphic*> Canvas::RaycastAll(const Scene& scene, glm::vec2 screenPoint) {
    std::vector<Graphic*> hits;
    for (Canvas* c : RootCanvases(scene)) c->Raycast(screenPoint, hits);
    // The walk yields back to front, so reversing puts the topmost graphic first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

Graphic* Canvas::RaycastTopmost(const Scene& scene, glm::vec2 screenPoint) {
    std::vector<Graphic*> hits;
    for (Canvas* c : RootCanvases(scene)) c->Raycast(screenPoint, hits);
    // The last hit was visited last and so lies on top; no hit gives null.
    return hits.empty() ? nullptr : hits.back();
}

}  // namespace tu
