#include "platform/audio/ClipSynthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/random/Random.h"

namespace tu::synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDt = 1.0 / kSampleRate;
// Partials above this are dropped rather than folded back as aliases.
constexpr double kHighest = 0.45 * kSampleRate;

// One mode of a struck body: frequency ratio to the fundamental, amplitude, and the time in which it
// falls to 1/e.
struct Mode {
    double ratio;
    double amp;
    double tau;
};

// Adds a struck body at frame `start`: sum_k a_k e^(-t/tau_k) sin(2 pi f r_k t + phi_k), with a short
// linear attack so that even a mode that starts at full phase does not click. Each mode's phase is kept
// by a rotating phasor (one complex multiply a sample) rather than calling sin per sample.
void Strike(std::span<float> out, size_t start, double freq, double amp, std::span<const Mode> modes,
            double attack, Random* rng) {
    const size_t attackFrames = std::max<size_t>(1, size_t(attack * kSampleRate));
    for (const Mode& m : modes) {
        const double f = freq * m.ratio;
        if (f >= kHighest) continue;
        const double phase = rng ? kTwoPi * rng->Value() : 0.0;
        const double w = kTwoPi * f * kDt;
        const double decay = std::exp(-kDt / m.tau);
        double re = std::cos(phase), im = std::sin(phase);
        const double cr = std::cos(w), ci = std::sin(w);
        double env = amp * m.amp;
        // Past -80 dB the mode is inaudible; stop adding it.
        const size_t life = size_t(m.tau * std::log(1e4) * kSampleRate);
        const size_t end = std::min(out.size(), start + life);
        for (size_t i = start; i < end; ++i) {
            const size_t t = i - start;
            const double ramp = t < attackFrames ? double(t) / double(attackFrames) : 1.0;
            out[i] += float(env * ramp * im);
            const double nr = re * cr - im * ci;
            im = re * ci + im * cr;
            re = nr;
            env *= decay;
        }
    }
}

// A raised-cosine ramp from 0 to 1 over [0, 1].
double Smooth(double x) {
    return x <= 0.0 ? 0.0 : x >= 1.0 ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

}  // namespace

void Finish(std::span<float> out, float peak, float fadeSeconds) {
    float max = 0.0f;
    for (float s : out) max = std::max(max, std::fabs(s));
    if (max <= 0.0f) return;
    const float scale = peak / max;
    const size_t fade = std::min(out.size(), size_t(fadeSeconds * kSampleRate));
    for (size_t i = 0; i < out.size(); ++i) {
        float g = scale;
        const size_t fromEnd = out.size() - 1 - i;
        if (fromEnd < fade) g *= float(Smooth(double(fromEnd) / double(fade)));
        out[i] *= g;
    }
}

void ChainClink(std::span<float> out, bool up, uint64_t seed) {
    std::fill(out.begin(), out.end(), 0.0f);
    Random rng(seed);
    // A small steel link rings like a free bar: its modes sit at inharmonic ratios, and the higher ones
    // lose energy faster (tau falls roughly as r^-0.6), which is what makes it read as metal, not glass.
    static constexpr Mode kLink[] = {
        {1.00, 1.00, 0.030}, {2.32, 0.55, 0.018}, {4.25, 0.32, 0.012}, {6.63, 0.18, 0.009}};
    const int hits = rng.Range(3, 6);
    // Each link in turn a little higher (lifting) or lower (dropping): about a semitone and a bit.
    const double step = up ? 1.07 : 1.0 / 1.07;
    double freq = up ? 2300.0 : 2900.0;
    double t = 0.002;
    double amp = 1.0;
    for (int h = 0; h < hits; ++h) {
        const size_t start = size_t(t * kSampleRate);
        if (start >= out.size()) break;
        const double f = freq * rng.Range(0.98f, 1.02f);
        const double a = amp * rng.Range(0.85f, 1.0f);
        Strike(out, start, f, a, kLink, 0.0004, &rng);
        // The contact itself: a differentiated (so, bright) noise tick of about a millisecond.
        float prev = 0.0f;
        for (size_t i = start, n = 0; i < out.size() && n < 64; ++i, ++n) {
            const float noise = rng.Range(-1.0f, 1.0f);
            out[i] += float(0.35 * a * std::exp(-double(n) / 20.0)) * (noise - prev);
            prev = noise;
        }
        freq *= step;
        // The chain settles: every later knock is softer, so the clip's envelope keeps falling.
        amp *= 0.72;
        t += 0.038 + rng.Range(-0.006f, 0.006f);
    }
    Finish(out, 0.8f, 0.010f);
}

void SoftBuzz(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    // Two slightly detuned saws built from their harmonics up to 2 kHz (band-limited by construction),
    // their pitch sagging from 110 to 98 Hz, so it sounds like a "nope" rather than a tone.
    // A saw is sum_k sin(k phi) / k; the 0.6 % detune beats slowly and softens the edge.
    constexpr double kDetune[] = {1.0, 1.006};
    const double seconds = double(out.size()) * kDt;
    for (double d : kDetune) {
        double phi = 0.0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double x = double(i) * kDt / std::max(seconds, kDt);
            const double f0 = d * (110.0 - 12.0 * x);
            phi += kTwoPi * f0 * kDt;
            // sin(k phi) for every k from one sin and one cos: sin((k+1) phi) = 2 cos(phi) sin(k phi) -
            // sin((k-1) phi).
            const double c2 = 2.0 * std::cos(phi);
            double prev = 0.0, cur = std::sin(phi), s = 0.0;
            for (int k = 1; k * f0 < 2000.0; ++k) {
                s += cur / k;
                const double next = c2 * cur - prev;
                prev = cur;
                cur = next;
            }
            out[i] += float(s);
        }
    }
    // Two one-pole low-passes at 650 Hz (12 dB per octave above it) take away the rasp; y += a (x - y)
    // with a = 1 - e^(-2 pi fc / fs).
    const float a = float(1.0 - std::exp(-kTwoPi * 650.0 * kDt));
    for (int pass = 0; pass < 2; ++pass) {
        float y = 0.0f;
        for (float& s : out) s = (y += a * (s - y));
    }
    // 8 ms rise, 70 ms fall, both raised cosine: no clicks at the ends.
    const size_t n = out.size();
    const size_t rise = size_t(0.008 * kSampleRate), fall = size_t(0.070 * kSampleRate);
    for (size_t i = 0; i < n; ++i) {
        double g = Smooth(double(i) / double(rise));
        if (n - 1 - i < fall) g *= Smooth(double(n - 1 - i) / double(fall));
        out[i] *= float(g);
    }
    Finish(out, 0.7f, 0.005f);
}

void RisingChime(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    // A small bell: near-harmonic modes with a slightly sharp fourth, which gives the shine; long decay.
    static constexpr Mode kBell[] = {
        {1.000, 1.00, 0.45}, {2.005, 0.45, 0.25}, {3.010, 0.22, 0.15}, {4.180, 0.12, 0.09}};
    // C6 E6 G6 C7, one every 85 ms, each a little louder: a climb that resolves upwards.
    static constexpr double kNotes[] = {1046.50, 1318.51, 1567.98, 2093.00};
    for (int i = 0; i < 4; ++i)
        Strike(out, size_t(i * 0.085 * kSampleRate), kNotes[i], 0.8 + 0.066 * i, kBell, 0.002, nullptr);
    Finish(out, 0.8f, 0.150f);
}

void ChimeChord(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    static constexpr Mode kBell[] = {
        {1.000, 1.00, 0.50}, {2.005, 0.35, 0.28}, {3.010, 0.15, 0.16}, {4.180, 0.08, 0.10}};
    // C7 E7 G7 strummed 15 ms apart, then a quiet C8 glint on top.
    static constexpr double kChord[] = {2093.00, 2637.02, 3135.96};
    for (int i = 0; i < 3; ++i)
        Strike(out, size_t(i * 0.015 * kSampleRate), kChord[i], 0.7, kBell, 0.002, nullptr);
    Strike(out, size_t(0.110 * kSampleRate), 4186.01, 0.3, kBell, 0.002, nullptr);
    // A slow 6 Hz shimmer (±15 %) keeps the held chord alive.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] *= float(1.0 - 0.15 * (0.5 - 0.5 * std::cos(kTwoPi * 6.0 * double(i) * kDt)));
    Finish(out, 0.75f, 0.200f);
}

void ConfettiPop(std::span<float> out, uint64_t seed) {
    std::fill(out.begin(), out.end(), 0.0f);
    Random rng(seed);
    // The pop: a sine whose pitch falls exponentially from 220 to 70 Hz in about 60 ms (a membrane
    // bursting), with a 35 ms decay, plus a 12 ms puff of noise through two one-pole low-passes at
    // 900 Hz for the air; one pole alone leaves enough hiss up high to turn the pop into a click.
    {
        double phi = 0.0;
        const float a = float(1.0 - std::exp(-kTwoPi * 900.0 * kDt));
        float y1 = 0.0f, y2 = 0.0f;
        const size_t n = std::min(out.size(), size_t(0.25 * kSampleRate));
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) * kDt;
            const double f = 70.0 + 150.0 * std::exp(-t / 0.020);
            phi += kTwoPi * f * kDt;
            const double attack = std::min(1.0, t / 0.001);
            y1 += a * (rng.Range(-1.0f, 1.0f) - y1);
            y2 += a * (y1 - y2);
            out[i] +=
                float(attack * (std::exp(-t / 0.035) * std::sin(phi) + 1.2 * std::exp(-t / 0.012) * y2));
        }
    }
    // The sparkle: tiny high pings, denser just after the pop (times drawn as u^1.6) and fading out.
    static constexpr Mode kPing[] = {{1.0, 1.0, 0.05}, {2.76, 0.25, 0.02}};
    const double seconds = double(out.size()) * kDt;
    for (int i = 0; i < 28; ++i) {
        const double t = 0.03 + 0.9 * std::pow(double(rng.Value()), 1.6) * std::max(0.0, seconds - 0.3);
        const double f = rng.Range(3000.0f, 7500.0f);
        const double a = rng.Range(0.10f, 0.25f) * (1.0 - t / std::max(seconds, 1e-3));
        Strike(out, size_t(t * kSampleRate), f, a, kPing, 0.001, &rng);
    }
    Finish(out, 0.8f, 0.050f);
}

}  // namespace tu::synth
