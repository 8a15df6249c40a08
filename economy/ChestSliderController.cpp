/*
 * Draws chest experience as a vertical bar with ticks, a marker and a key. Showing it reads the
 * bar length and stored experience from the player preferences and lays everything out; AddSlider
 * then writes new points to the preferences and animates the fill from the old level to the new.
 * The length in total is read only on showing, so a later change to the stored size waits for the
 * next showing.
 */
#include "economy/ChestSliderController.h"

#include <algorithm>

#include "economy/PlayerPreferences.h"
#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/TutorialManager.h"

namespace {
void Show(const tu::Ref<tu::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

bool ChestSliderController::IsChestProcessing() {
    GameManager* gm = GameManager::Instance;
    if (!gm || gm->IsChallenge) return false;
    return !(gm->TutorialManager && gm->TutorialManager->IsTutorialLevel());
}

// Without a tick holder this object's own height counts; without a rectangle the height is 0,
// which puts ticks and marker at the centre.
float ChestSliderController::BarHeight() const {
    const tu::GameObject& holder = lineContent ? *lineContent : gameObject();
    if (auto* rect = holder.GetComponent<tu::RectTransform>()) return rect->size().y;
    return 0.0f;
}

void ChestSliderController::OnEnable() {
    GameManager* gm = GameManager::Instance;
    PlayerPreferences* prefs = PlayerPreferences::instance;
    if (!gm || !gm->IsShowChest || !prefs || !IsChestProcessing()) {
        gameObject().SetActive(false);
        return;
    }
    Show(particle, false);
    Show(fillParticle, false);
    if (lineContent)
        for (size_t i = lineContent->childCount(); i-- > 0;) scene().Destroy(lineContent->GetChild(i));
    // At least 1, because total is the divisor of every fill and position below.
    total = float(std::max(1, prefs->GetTotalChestBarSize()));
    currentVal = float(prefs->GetChestExp());
    const float fill = currentVal / total;
    if (slider) slider->SetFillAmount(std::min(fill, 1.0f));
    PlaceTarget();
    TintKey(fill == 1.0f ? shineKeyColor : defaultKeyColor);
    if (fill >= 1.0f) Show(particle, true);
    if (!line || !lineContent) return;
    const float height = BarHeight();
    // Positions are measured from the bar's centre. With height 300 and total 10 the ticks run
    // from -150 to 120 in steps of 30, so the top edge gets none.
    for (int f = 0; float(f) < total; ++f) {
        tu::GameObject& tick = scene().Instantiate(*line, lineContent.get(), true);
        if (auto* rect = tick.GetComponent<tu::RectTransform>())
            rect->SetAnchoredPosition({0.0f, float(f) * height / total - height / 2.0f});
        else
            tick.transform().localPosition = {0.0f, float(f) * height / total - height / 2.0f, 0.0f};
    }
}

void ChestSliderController::PlaceTarget() {
    if (!target) return;
    const float height = BarHeight();
    // Capped at the top edge: 12 points of 10 on a 300 high bar would give 210, and the marker
    // stays at 150.
    const float y = std::min(currentVal / total * height - height / 2.0f, height / 2.0f);
    if (auto* rect = target->GetComponent<tu::RectTransform>())
        rect->SetAnchoredPosition({0.0f, y});
    else
        target->transform().localPosition = {0.0f, y, 0.0f};
}

void ChestSliderController::TintKey(const glm::vec4& color) {
    if (!key) return;
    if (auto* image = key->GetComponent<tu::Image>()) image->color = color;
}

float ChestSliderController::AddSlider(int val) {
    PlayerPreferences* prefs = PlayerPreferences::instance;
    if (!prefs) return 0.0f;
    const int old = prefs->GetChestExp();
    // Draining an empty bar changes nothing, so a running fill animation is left alone.
    if (val < 0 && old == 0) return 0.0f;
    currentVal = float(prefs->AddChestExp(val));
    const float fill = currentVal / total;
    const float oldFill = float(old) / total;
    PlaceTarget();
    // The previous animation must end first, or two would drive the same fill.
    mFillTween.Kill();
    if (val > 0 && oldFill < 1.0f) {
        // Switching it off and on replays the effect even if it is still showing from earlier
        // points.
        Show(fillParticle, false);
        Show(fillParticle, true);
    }
    if (!slider) return fill;
    // The bar shows at most full; the experience itself has no upper bound.
    slider->SetFillAmount(std::min(oldFill, 1.0f));
    mFillTween = tu::Tweens::Fill(*slider, std::min(fill, 1.0f), 1.0)
                     .SetUpdate(true)
                     .SetLink(*this)
                     .OnComplete([this, fill, oldFill] {
                         if (fill >= 1.0f) {
                             Show(particle, true);
                             TintKey(shineKeyColor);
                             // Only on the way into full: a bar already full (or past it) stays still.
                             if (oldFill < 1.0f && key)
                                 tu::Tweens::PunchScale(key->transform(), glm::vec3(0.2f), 0.4, 1, 0.0f)
                                     .SetLink(*this);
                         }
                         Show(fillParticle, false);
                         PlaceTarget();
                     });
    // Not capped, unlike the drawn fill: 12 points of 10 return 1.2.
    return fill;
}
