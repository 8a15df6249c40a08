#include "puzzle/ColorAid.h"

#include <algorithm>

#include "economy/PlayerPreferences.h"
#include "economy/PreferenceKeys.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/core/Scene.h"
#include "platform/graphics/EnvironmentLook.h"
#include "platform/graphics/Renderers.h"
#include "platform/graphics/SkinPattern.h"
#include "platform/prefs/PreferenceStore.h"
#include "puzzle/Rope.h"

bool ColorAid::IsOn() {
    return PlayerPreferences::Prefs().GetInt(PreferenceKeys::ColorAid, 0) == 1;
}

void ColorAid::Set(bool on) {
    PlayerPreferences::Prefs().SetInt(PreferenceKeys::ColorAid, on ? 1 : 0);
    ApplyToLevel();
}

ColorAid::Mark ColorAid::MarkOf(int slot) {
    if (slot < 0) return Mark::None;
    return Mark(slot % kSlots + 1);
}

float ColorAid::Luminance(glm::vec3 c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

float ColorAid::Contrast(glm::vec3 a, glm::vec3 b) {
    float la = Luminance(glm::clamp(a, 0.0f, 1.0f)) + 0.05f,
          lb = Luminance(glm::clamp(b, 0.0f, 1.0f)) + 0.05f;
    return std::max(la, lb) / std::min(la, lb);
}

glm::vec3 ColorAid::InkFor(glm::vec3 c) {
    // White reads better on a shaded tube, so it is kept wherever it clears 3:1 with room to spare
    // (colour-vision deficiencies shift a colour's luminance a little); black marks the pale ropes.
    const glm::vec3 black(0.0f), white(1.0f);
    return Contrast(c, white) >= 3.6f || Contrast(c, white) >= Contrast(c, black) ? white : black;
}

glm::vec4 ColorAid::RimFor(glm::vec3 floor) {
    const glm::vec3 white(1.0f), ink(0.02f, 0.02f, 0.035f);
    return glm::vec4(Contrast(floor, white) >= Contrast(floor, ink) ? white : ink, 1.0f);
}

glm::vec4 ColorAid::Rim(const tu::Scene& scene) {
    const tu::EnvironmentLook* look = scene.FindComponent<tu::EnvironmentLook>();
    return RimFor(glm::vec3(look ? look->floor : tu::EnvironmentLook().floor));
}

void ColorAid::Apply(Rope& rope) {
    const bool on = IsOn();
    const Mark mark = on ? MarkOf(rope.RopeIndex) : Mark::None;
    const glm::vec3 ink = InkFor(glm::vec3(rope.MyColor));
    auto put = [mark, ink](tu::Material& m) {
        if (mark == Mark::None) {
            m.RemoveFloat(tu::skin::kAidMark);
        } else {
            m.SetFloat(tu::skin::kAidMark, float(mark));
            m.SetColor(tu::skin::kAidInk, glm::vec4(ink, 1.0f));
        }
    };
    for (tu::RopeRenderer* r : {rope.mExtrudedRenderer.get(), rope.mChainRenderer.get()})
        if (r) put(r->material);
    // The collars too: on a rod holding several ends, the collar is what a tap moves, and the hue is
    // all that tells them apart without the mark.
    for (const auto& collar : rope.NormalHandles)
        if (collar)
            if (auto* r = collar->GetComponentInChildren<tu::MeshRenderer>(true)) put(r->material);
}

void ColorAid::ApplyToLevel() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->LevelManager) return;
    for (const auto& rope : gm->LevelManager->Ropes)
        if (rope) Apply(*rope);
}
