#pragma once
// Tweens of interface widgets, on the main manager: fills of bars and rings, colours and fades, slides
// of anchored positions. Each targets its widget component, so it stops when the widget goes and
// Tweens::Kill(widget) finds it. A separate library (tu_tween_ui), so the tween core needs no widgets.
#include <glm/glm.hpp>

#include "platform/tween/TweenManager.h"

namespace tu {

class Image;
class Graphic;
class CanvasGroup;
class RectTransform;

namespace Tweens {

Tween Fill(Image& image, float to, double duration);
Tween Color(Graphic& graphic, const glm::vec4& to, double duration);
// The colour's alpha only; red, green and blue keep whatever they are meanwhile.
Tween Fade(Graphic& graphic, float alpha, double duration);
Tween Fade(CanvasGroup& group, float alpha, double duration);
Tween AnchorPos(RectTransform& rect, const glm::vec2& to, double duration);

}  // namespace Tweens
}  // namespace tu
