#pragma once
// Easing curves: map the linear progress t of a tween (0..1) to the eased progress. Every curve gives
// exactly 0 at 0 and exactly 1 at 1, so a tween always starts and lands on its values; Back and Elastic
// leave [0, 1] in between on purpose (overshoot), Bounce never does.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tu {

enum class Ease : uint8_t {
    Unset,  // the manager's default (OutQuad unless changed)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Count
};

struct EaseParams {
    // Back: how far past the ends the curve swings (1.70158 gives the classic 10 % overshoot).
    float overshoot = 1.70158f;
    // Elastic: the size of the swings (values below 1 count as 1).
    float amplitude = 1.0f;
    // Elastic: the length of one wobble in units of t; 0 picks 0.3 (0.45 for InOut).
    float period = 0.0f;
};

// `ease` Unset evaluates as OutQuad; callers resolve their own default first.
float Evaluate(Ease ease, float t, const EaseParams& params = {});

// The enumerator's name ("OutBack"), for data files and logs.
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace tu
