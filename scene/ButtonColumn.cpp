/*
 * Lays out the holder's active children afresh in LateUpdate, keeping no state between frames.
 */
#include "scene/ButtonColumn.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

void ButtonColumn::LateUpdate() {
    int k = 0;
    for (size_t i = 0; i < gameObject().childCount(); ++i) {
        tu::GameObject& child = gameObject().GetChild(i);
        if (!child.activeSelf()) continue;
        auto* rect = child.GetComponent<tu::RectTransform>();
        if (!rect) continue;
        rect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
        rect->pivot = {0.5f, 0.0f};
        // Only placed children advance k, so a hidden one leaves no gap: 0, 180, 360.
        rect->SetAnchoredPosition({0.0f, float(k++) * step});
    }
}
