/*
 * Sets the CanvasGroup's alpha to 0 on enable, then eases it to 1; without a group it does
 * nothing.
 */
#include "scene/FadeIn.h"

#include "platform/core/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"

void FadeIn::OnEnable() {
    auto* group = gameObject().GetComponent<tu::CanvasGroup>();
    if (!group) return;
    group->alpha = 0.0f;
    tu::Tweens::Fade(*group, 1.0f, duration).SetEase(tu::Ease::OutQuad).SetUpdate(true).SetLink(*this);
}
