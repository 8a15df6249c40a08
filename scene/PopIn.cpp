/*
 * Replays a panel's entrance on each enable: scale and backdrop alpha snap to their starting
 * values, then tween back.
 */
#include "scene/PopIn.h"

#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"

void PopIn::OnEnable() {
    tu::Transform& t = transform();
    t.localScale = glm::vec3(fromScale);
    tu::Tweens::Scale(t, 1.0f, duration).SetEase(tu::Ease::OutBack).SetUpdate(true).SetLink(*this);
    if (tu::Image* dim = backdrop.get()) {
        // Read once only, since the next line zeroes the alpha.
        if (mBackdropAlpha < 0.0f) mBackdropAlpha = dim->color.a;
        dim->color.a = 0.0f;
        tu::Tweens::Fade(*dim, mBackdropAlpha, duration * 0.75f).SetUpdate(true).SetLink(*this);
    }
}
