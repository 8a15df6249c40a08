/*
 * Runs the switch as a small state machine over isOn, switching and t. A tap raises switching, and
 * Update then calls Toggle every frame, which draws the blend away from the current state. Once t
 * passes 1, Toggle flips isOn, passes the change to the sound, vibration or colour aid code, and
 * ShowState draws the resting look. OnEnable reads isOn back from the same owners, so a reopened
 * panel shows their state.
 */
#include "settings/ToggleControl.h"

#include <glm/common.hpp>

#include "game/GameManager.h"
#include "platform/time/Clock.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/ColorAid.h"
#include "puzzle/SoundManager.h"
#include "puzzle/VibrationsManager.h"

namespace {
void SetAlpha(tu::GameObject* icon, float alpha) {
    if (!icon) return;
    if (auto* group = icon->GetComponent<tu::CanvasGroup>()) group->alpha = alpha;
}
}  // namespace

void ToggleControl::OnCreate() {
    if (handle) handleTransform = handle->GetComponent<tu::RectTransform>();
    if (handleTransform) handleSize = handleTransform->size().x;
    float body = toggle ? toggle->size().x : 0.0f;
    // The knob's furthest centre from the middle of the body: a body of 120, a knob of 40 and an
    // offset of 10 give 60 - 20 - 10 = 30, so the ends are 30 and -30.
    float x = body * 0.5f - handleSize * 0.5f - handleOffset;
    // On puts the knob at the right end, the way phone switches read.
    onPosX = x;
    offPosX = -x;
}

void ToggleControl::OnEnable() {
    GameManager* gm = GameManager::Instance;
    if (gm && toggleType == ToggleType::Vibration && gm->VibrationsManager)
        isOn = gm->VibrationsManager->VibrationsOn;
    else if (gm && toggleType == ToggleType::Sound && gm->soundManager)
        isOn = gm->soundManager->soundOn;
    else if (toggleType == ToggleType::ColorAid)
        isOn = ColorAid::IsOn();
    ShowState();
}

void ToggleControl::ShowState() {
    if (toggleBgImage) toggleBgImage->color = isOn ? onColorBg : offColorBg;
    if (handleTransform) handleTransform->SetAnchoredPosition({isOn ? onPosX : offPosX, 0.0f});
    if (onIcon) onIcon->SetActive(isOn);
    if (offIcon) offIcon->SetActive(!isOn);
    SetAlpha(onIcon.get(), 1.0f);
    SetAlpha(offIcon.get(), 1.0f);
}

void ToggleControl::Switching() {
    switching = true;
}

void ToggleControl::Update() {
    if (switching) Toggle(isOn);
}

// Returns the progress capped at 1 for blending, while t itself runs past 1 so that Toggle can see
// the end.
float ToggleControl::Advance() {
    t += speed * float(tu::Clock::Main().deltaTime());
    return glm::min(t, 1.0f);
}

void ToggleControl::Toggle(bool status) {
    // At rest one icon is inactive; both must be active to cross-fade.
    if ((onIcon && !onIcon->activeSelf()) || (offIcon && !offIcon->activeSelf())) {
        if (onIcon) onIcon->SetActive(true);
        if (offIcon) offIcon->SetActive(true);
    }
    glm::vec4 from = status ? onColorBg : offColorBg;
    glm::vec4 to = status ? offColorBg : onColorBg;
    // Four blends, each advancing the progress first: the switch takes a quarter of 1/speed seconds.
    float k = Advance();
    if (toggleBgImage) toggleBgImage->color = glm::mix(from, to, k);
    k = Advance();
    SetAlpha(status ? onIcon.get() : offIcon.get(), 1.0f - k);
    k = Advance();
    SetAlpha(status ? offIcon.get() : onIcon.get(), k);
    k = Advance();
    float fromX = status ? onPosX : offPosX;
    float toX = status ? offPosX : onPosX;
    if (handleTransform) handleTransform->SetAnchoredPosition({fromX + (toX - fromX) * k, 0.0f});
    // With speed 1 and frames of 0.1 seconds, t reaches 0.4, 0.8 and then 1.2, so the third frame
    // ends the switch.
    if (t <= 1.0f) return;
    switching = false;
    t = 0.0f;
    // Flipped before the owners are told, because ColorAid takes the new value; the other two
    // calls carry no value.
    isOn = !isOn;
    GameManager* gm = GameManager::Instance;
    if (toggleType == ToggleType::Sound && gm && gm->soundManager)
        gm->soundManager->OpenCloseSound();
    else if (toggleType == ToggleType::Vibration && gm && gm->VibrationsManager)
        gm->VibrationsManager->OpenCloseHaptic();
    else if (toggleType == ToggleType::ColorAid)
        ColorAid::Set(isOn);
    // Snaps to the exact end: in the last frame the background may have been blended with an
    // earlier progress, such as 0.9.
    ShowState();
}
