/*
 * Moves one shared ring image to the tapped point, then runs a growing scale and a fading alpha
 * side by side. The fade hides the ring when it completes.
 */
#include "puzzle/TapRipple.h"

#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

void TapRipple::Play(glm::vec2 screenPoint) {
    if (!Canvas || !Ring) return;
    tu::GameObject& ring = Ring->gameObject();
    ring.SetActive(true);
    if (auto* rect = ring.GetComponent<tu::RectTransform>())
        rect->SetAnchoredPosition(Canvas->ScreenToCanvas(screenPoint));
    // A second tap within Duration reuses the ring, so the earlier tweens must go first or the old
    // fade would hide it midway.
    tu::Tweens::Kill(ring);
    tu::Tweens::Kill(*Ring);
    ring.transform().localScale = glm::vec3(FromScale);
    Ring->color.a = Alpha;
    tu::Tweens::Scale(ring.transform(), 1.0f, Duration)
        .SetEase(tu::Ease::OutQuad)
        .SetUpdate(true)
        .SetLink(*this);
    tu::Tweens::Fade(*Ring, 0.0f, Duration)
        .SetEase(tu::Ease::InQuad)
        .SetUpdate(true)
        .SetLink(*this)
        .OnComplete([r = tu::Ref<tu::GameObject>(&ring)] {
            if (r) r->SetActive(false);
        });
}
