#pragma once
// Measuring sounds in tests: windowed power spectra (each bin by the Goertzel recurrence), band energy,
// RMS. Slow and simple on purpose: it checks the synthesis, so it shares no code with it.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace tu::test {

inline constexpr int kRate = 48000;
inline constexpr int kWindow = 1024;  // 46.9 Hz bins

// Power per bin (kWindow / 2 + 1 bins), summed over Hann-windowed frames hopping by half a window.
inline std::vector<double> PowerSpectrum(std::span<const float> x) {
    std::vector<double> power(kWindow / 2 + 1, 0.0);
    std::vector<double> frame(kWindow);
    for (size_t start = 0; start + kWindow / 2 < x.size() || start == 0; start += kWindow / 2) {
        for (int i = 0; i < kWindow; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kWindow);
            const size_t j = start + size_t(i);
            frame[size_t(i)] = j < x.size() ? w * x[j] : 0.0;
        }
        for (int k = 0; k <= kWindow / 2; ++k) {
            // Goertzel: s[n] = x[n] + 2 cos(w) s[n-1] - s[n-2]; |X_k|^2 = s1^2 + s2^2 - 2 cos(w) s1 s2.
            const double c = 2.0 * std::cos(2.0 * std::numbers::pi * k / kWindow);
            double s1 = 0.0, s2 = 0.0;
            for (double v : frame) {
                const double s0 = v + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            power[size_t(k)] += s1 * s1 + s2 * s2 - c * s1 * s2;
        }
        if (start + kWindow >= x.size()) break;
    }
    return power;
}

inline double BinHz(size_t k) {
    return double(k) * kRate / kWindow;
}

// Share of the energy in [lo, hi) Hz; the DC bin is left out (a clip's offset is not its sound).
inline double BandFraction(std::span<const float> x, double lo, double hi) {
    const std::vector<double> p = PowerSpectrum(x);
    double in = 0.0, all = 0.0;
    for (size_t k = 1; k < p.size(); ++k) {
        all += p[k];
        if (BinHz(k) >= lo && BinHz(k) < hi) in += p[k];
    }
    return all > 0.0 ? in / all : 0.0;
}

// The frequency of the strongest bin.
inline double PeakHz(std::span<const float> x) {
    const std::vector<double> p = PowerSpectrum(x);
    return BinHz(size_t(std::max_element(p.begin() + 1, p.end()) - p.begin()));
}

inline double Rms(std::span<const float> x) {
    double s = 0.0;
    for (float v : x) s += double(v) * v;
    return x.empty() ? 0.0 : std::sqrt(s / double(x.size()));
}

inline float Peak(std::span<const float> x) {
    float m = 0.0f;
    for (float v : x) m = std::max(m, std::fabs(v));
    return m;
}

inline std::span<const float> Seconds(std::span<const float> x, double from, double to) {
    const size_t a = std::min(x.size(), size_t(from * kRate)), b = std::min(x.size(), size_t(to * kRate));
    return x.subspan(a, b > a ? b - a : 0);
}

}  // namespace tu::test
