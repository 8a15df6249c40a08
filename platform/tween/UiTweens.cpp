/*
 * Builds tweens on the main manager that each drive one widget property. Fill level and anchored
 * position go through the widget's own getter and setter, while colours and alphas are written
 * straight into the public field. Either way the widget becomes the tween's target.
 */
#include "platform/tween/UiTweens.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace tu::Tweens {

Tween Fill(Image& image, float to, double duration) {
    // A single captured pointer keeps both callables small enough to be stored without a heap
    // allocation.
    Image* p = &image;
    return TweenManager::Main()
        .To([p] { return p->fillAmount(); }, [p](float v) { p->SetFillAmount(v); }, to, duration)
        .SetTarget(image);
}

Tween Color(Graphic& graphic, const glm::vec4& to, double duration) {
    return TweenManager::Main().To(&graphic.color, to, duration, &graphic);
}

Tween Fade(Graphic& graphic, float alpha, double duration) {
    return TweenManager::Main().To(&graphic.color.a, alpha, duration, &graphic);
}

Tween Fade(CanvasGroup& group, float alpha, double duration) {
    return TweenManager::Main().To(&group.alpha, alpha, duration, &group);
}

Tween AnchorPos(RectTransform& rect, const glm::vec2& to, double duration) {
    RectTransform* p = &rect;
    return TweenManager::Main()
        .To([p] { return p->anchoredPosition(); }, [p](const glm::vec2& v) { p->SetAnchoredPosition(v); }, to,
            duration)
        .SetTarget(rect);
}

}  // namespace tu::Tweens
