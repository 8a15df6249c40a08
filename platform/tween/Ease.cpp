/*
 * Computes the eased progress for a curve and converts between curves and their names. Evaluate
 * settles the ends first, then handles the curves with a formula of their own in a switch; the
 * Quad to Quint families drop through to shared code that derives exponent and direction from the
 * position in the enumeration. Both that arithmetic and the name table depend on the order of
 * Ease, so a change to the enumeration has to be carried through here.
 */
#include "platform/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tu {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The In curve of a power family; Out and InOut are built from it by symmetry.
float Power(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}

// Four arcs of the same parabola. Each later branch moves t to the middle of its arc and adds the
// height of its lowest point, and neighbouring arcs meet at 1. The second, for example, is centred
// on 1.5 / d and 0.5 / d wide each way: 7.5625 * (0.5 / 2.75)^2 = 0.25, plus 0.75 gives 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic as a damped sine: amplitude a >= 1, period p; the phase s puts the wobble's zero at the end.
float InElastic(float t, float a, float p) {
    // asin needs 1 / a to be at most 1, hence the lower limit on a. At the end t - 1 is 0 and the
    // sine is -1 / a, so the result is exactly a * 1 / a = 1 before rounding.
    const float s = p / (2 * kPi) * std::asin(1.0f / a);
    t -= 1.0f;
    return -(a * std::exp2(10.0f * t) * std::sin((t - s) * (2 * kPi) / p));
}
float OutElastic(float t, float a, float p) {
    const float s = p / (2 * kPi) * std::asin(1.0f / a);
    return a * std::exp2(-10.0f * t) * std::sin((t - s) * (2 * kPi) / p) + 1.0f;
}

// Indexed by the enumerator's value, so the order must match Ease. A surplus name fails to
// compile, but a missing one would only leave an empty entry at the end.
constexpr std::array<std::string_view, size_t(Ease::Count)> kNames = {
    "Unset",        "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",
    "InOutQuad",    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart",
    "InQuint",      "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",
    "OutCirc",      "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic",
    "InOutElastic", "InBounce",  "OutBounce",  "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t, const EaseParams& params) {
    // Exact ends for every curve, whatever rounding the formulas do near them.
    if (!(t > 0.0f)) return 0.0f;
    // NaN fails the comparison above and has already returned 0, so the formulas below see only 0
    // < t < 1. The square roots of the Circ curves rely on that to stay real.
    if (t >= 1.0f) return 1.0f;
    const float s = params.overshoot;
    const float a = params.amplitude < 1.0f ? 1.0f : params.amplitude;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2;

        case Ease::InExpo:
            return std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2 : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2;

        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - Power(t - 1.0f, 2));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - Power(2 * t, 2))) / 2
                            : (std::sqrt(1.0f - Power(2 - 2 * t, 2)) + 1.0f) / 2;

        case Ease::InBack:
            return (s + 1) * Power(t, 3) - s * Power(t, 2);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (s + 1) * Power(u, 3) + s * Power(u, 2);
        }
        case Ease::InOutBack: {
            // The classic 1.525 factor keeps the swing of each half as large as the single-sided curves'.
            const float k = s * 1.525f;
            // Both halves give 0.5 at t = 0.5: here 1 * ((k + 1) - k) / 2, and below, with u = -1,
            // (-1 + 2) / 2.
            if (t < 0.5f) return Power(2 * t, 2) * ((k + 1) * 2 * t - k) / 2;
            const float u = 2 * t - 2;
            return (Power(u, 2) * ((k + 1) * u + k) + 2) / 2;
        }

        case Ease::InElastic:
            return InElastic(t, a, params.period > 0 ? params.period : 0.3f);
        case Ease::OutElastic:
            return OutElastic(t, a, params.period > 0 ? params.period : 0.3f);
        case Ease::InOutElastic: {
            const float p = params.period > 0 ? params.period : 0.45f;
            // The In curve is squeezed into the first half and the Out curve into the second, each
            // at half height, so they join at 0.5.
            return t < 0.5f ? InElastic(2 * t, a, p) / 2 : (OutElastic(2 * t - 1, a, p) + 1) / 2;
        }

        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2 * t)) / 2 : (1.0f + OutBounce(2 * t - 1)) / 2;

        case Ease::Unset:
            return Evaluate(Ease::OutQuad, t, params);
        default:
            break;
    }
    // The power families, In, Out and InOut of the exponents 2 to 5 (Quad to Quint), in that order in
    // the enumeration.
    static_assert(int(Ease::InOutQuint) - int(Ease::InQuad) == 11 &&
                  int(Ease::OutCubic) - int(Ease::InQuad) == 4);
    // OutCubic gives k = 4, so n = 2 + 4 / 3 = 3 and k % 3 = 1 picks the Out form; at t = 0.5 that
    // is 1 - 0.5^3 = 0.875.
    const int k = int(ease) - int(Ease::InQuad);
    // A value that is no curve, such as Count, comes out linear.
    if (k < 0 || k >= 12) return t;
    const int n = 2 + k / 3;
    switch (k % 3) {
        case 0:
            return Power(t, n);
        case 1:
            return 1.0f - Power(1.0f - t, n);
        default:
            return t < 0.5f ? Power(2 * t, n) / 2 : 1.0f - Power(2 - 2 * t, n) / 2;
    }
}

std::string_view EaseName(Ease ease) {
    // A value outside the table is named Unset instead of reading past its end.
    return size_t(ease) < kNames.size() ? kNames[size_t(ease)] : std::string_view("Unset");
}

// The match is exact, including case. Unset is accepted as a name, while Count has none and cannot
// be returned.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return Ease(i);
    return std::nullopt;
}

}  // namespace tu
