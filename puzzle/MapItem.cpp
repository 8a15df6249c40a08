/*
 * Keeps what one map icon shows and whether its level counts as passed. The map sets number,
 * picture, key and colour after taking an icon from its pool, may then hang a chest or the marker
 * on it, and calls ResetAll before giving it back. A chest and the number text exclude each other:
 * SetChest hides the text and ResetAll shows it again.
 */
#include "puzzle/MapItem.h"

#include <string>

#include "platform/tween/Ease.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void MapItem::PlaceLocal(tu::GameObject& o, glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    if (auto* rect = o.GetComponent<tu::RectTransform>())
        rect->SetAnchoredPosition(glm::vec2(position));
    else
        o.transform().localPosition = position;
    o.transform().localRotation = rotation;
    o.transform().localScale = scale;
}

void MapItem::SetIcon(const std::string& sprite) {
    if (Icon) Icon->sprite = sprite;
}

void MapItem::SetColor(glm::vec4 color, bool activeColor) {
    if (Icon) Icon->color = color;
    mIsPassed = !activeColor;
    // The passed colour is not stored, so Color still returns the environment's colour afterwards.
    if (activeColor) mColor = color;
}

void MapItem::SetLevel(int level) {
    mLevel = level;
    if (DescriptionText) DescriptionText->text = std::to_string(level);
}

void MapItem::SetKeyInfo(float time, float value) {
    mTime = time;
    mValue = value;
}

void MapItem::ResetAll() {
    mChest = nullptr;
    mIsPassed = false;
    if (DescriptionText) DescriptionText->gameObject().SetActive(true);
}

void MapItem::SetChest(tu::GameObject& chest, bool playAnimation, glm::vec3 localPosition,
                       glm::quat localRotation, glm::vec3 localScale) {
    mChest = &chest;
    chest.SetParent(&gameObject(), false);
    // Placed after the change of parent, since the pose is relative to this icon.
    PlaceLocal(chest, localPosition, localRotation, localScale);
    // The chest's idle sway is whatever behaviour its template carries; without the animation it rests.
    for (auto& c : chest.components())
        if (!dynamic_cast<tu::RectTransform*>(c.get()) && !dynamic_cast<tu::Graphic*>(c.get()))
            c->SetEnabled(playAnimation);
    chest.SetActive(true);
    if (DescriptionText) DescriptionText->gameObject().SetActive(false);
}

void MapItem::SetCurrent(tu::GameObject& youAreHere) {
    youAreHere.SetParent(&gameObject(), false);
}

void MapItem::SetPassed(glm::vec4 color, float duration, std::function<void()> onComplete) {
    // With no icon to fade, the level is passed at once and the callback still runs.
    if (!Icon) {
        mIsPassed = true;
        if (onComplete) onComplete();
        return;
    }
    // IsPassed stays as it was until the fade completes.
    tu::Tweens::Color(*Icon, color, duration)
        .SetUpdate(true)
        .SetEase(tu::Ease::InOutSine)
        .SetLink(*this)
        .OnComplete([this, onComplete = std::move(onComplete)] {
            mIsPassed = true;
            if (onComplete) onComplete();
        });
}
