/*
 * Draws a row of dots that swell and fade in a travelling wave. Build creates them and sets their
 * first pose; after that each Update adds the frame's unscaled time and Apply derives every dot's
 * scale and opacity from the total through Pulse.
 */
#include "analytics/loader/LoadingIndicator.h"

#include <cmath>
#include <numbers>

#include "analytics/loader/LoaderLook.h"
#include "analytics/loader/LoaderWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/time/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

namespace pangolin::loader {

namespace {
constexpr int kDots = 3;
constexpr float kDotSize = 44;
constexpr float kSpacing = 84;
}  // namespace

LoadingIndicator& LoadingIndicator::Build(tu::Scene& scene, tu::GameObject& parent, float y) {
    tu::RectTransform& root =
        tu::ui::CreateRect(scene, "LoadingIndicator", parent, {kSpacing * kDots, kDotSize * 2});
    widgets::Place(root, {0.5f, 0.5f}, {0, y}, {kSpacing * kDots, kDotSize * 2});
    LoadingIndicator& indicator = root.gameObject().AddComponent<LoadingIndicator>();
    for (int i = 0; i < kDots; ++i) {
        tu::Image& dot = tu::ui::CreateImage(scene, "Dot" + std::to_string(i), root.gameObject(),
                                             {kDotSize, kDotSize}, look::Hex(look::kPaper), look::kDotSprite);
        dot.raycastTarget = false;
        // Centres the row on its parent: three dots land at -84, 0 and 84.
        widgets::Place(*dot.rectTransform(), {0.5f, 0.5f}, {(float(i) - (kDots - 1) * 0.5f) * kSpacing, 0},
                       {kDotSize, kDotSize});
        // The position in this list is the dot's place in the wave.
        indicator.mDots.push_back(&dot);
    }
    // Without this the dots would keep full size and opacity until the first Update.
    indicator.Apply();
    return indicator;
}

// Returns 0 to 1. With a period of 1, at time zero dots 0, 1 and 2 give 0, 0.25 and 0.75. A period
// of zero or less counts as one second, which avoids dividing by zero.
float LoadingIndicator::Pulse(int i, double seconds) const {
    const double p = period > 0 ? period : 1.0;
    // Each dot lags the one before by a sixth of the wave; a raised cosine keeps the swell smooth.
    double phase = std::fmod(seconds / p - i / 6.0, 1.0);
    // fmod keeps the sign of its input, so early times give the later dots a negative phase.
    if (phase < 0) phase += 1.0;
    return float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase));
}

void LoadingIndicator::Update() {
    mSeconds += tu::Clock::Main().unscaledDeltaTime();
    Apply();
}

void LoadingIndicator::Apply() {
    for (size_t i = 0; i < mDots.size(); ++i) {
        if (!mDots[i]) continue;
        float k = Pulse(int(i), mSeconds);
        // Even at the wave's low point a dot keeps 0.65 of its size and 0.4 opacity, so it never
        // vanishes.
        float s = 0.65f + 0.35f * k;
        mDots[i]->transform().localScale = glm::vec3(s, s, 1.0f);
        mDots[i]->color.a = 0.4f + 0.6f * k;
    }
}

}  // namespace pangolin::loader
