#include "scene/Bob.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/RectTransform.h"

void Bob::OnEnable() {
    auto* rect = gameObject().GetComponent<tu::RectTransform>();
    if (!rect) return;
    if (!mHasRest) mRest = rect->anchoredPosition(), mHasRest = true;
    rect->SetAnchoredPosition(mRest);
    tu::Tweens::AnchorPos(*rect, mRest + offset, period)
        .SetEase(tu::Ease::InOutSine)
        .SetLoops(-1, tu::LoopType::Yoyo)
        .SetUpdate(true)
        .SetLink(*this);
}

// The swing stops where it is when hidden; the next show starts again from rest.
void Bob::OnDisable() {
    if (auto* rect = gameObject().GetComponent<tu::RectTransform>(); rect && mHasRest)
        rect->SetAnchoredPosition(mRest);
}
