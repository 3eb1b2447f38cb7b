/*
 * Makes the test sines and measures single tones in the recordings. Requested frequencies are
 * first held to the range the rate can carry; then either the bin path moves them to a whole
 * number of periods in the n samples, or a whole-number frequency gets a table of exact periods.
 * On the analysis side KorvoGoertzel yields a complex sum, from which KorvoToneAmplitude derives
 * the RMS value and, through KorvoPhaseDeg, the phase. Nothing here keeps state between calls, and
 * the callers own the buffers.
 */
#include "korvo/core/korvo_tone.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "audio/generator.h"
#include "shell/ui/graph_helpers.h"

namespace {

// The shortest table of a whole-period test tone.
constexpr int kMinPeriodicLength = 32768;

// f held to rate / 65,536 ... rate / 2.1.
float LimitFrequency(float f, int rate) {
    if (f > rate / 2.1) f = static_cast<float>(rate / 2.1);
    if (f < rate / 65536.0) f = static_cast<float>(rate / 65536.0);
    return f;
}

}  // namespace

float KorvoGenSine(float f, float amplitude, float* out, int rate, int n) {
    // Limited before the buffer check, so a call without a buffer still returns the limited
    // frequency.
    f = LimitFrequency(f, rate);
    if (!out || n <= 0) return f;
    return KorvoGenSineBin(f, amplitude, n, out, rate, nullptr);
}

float KorvoGenSineBin(float f, float amplitude, int n, float* out, int rate, float* /*scratch*/) {
    int count = 0;
    return GenSineBin(f, amplitude, count, out, rate, n, false);
}

float KorvoGenSinePeriodic(float f, float amplitude, int* length, float* out, int rate, int n) {
    f = LimitFrequency(f, rate);
    if (!out || !length || n <= 0) return f;
    const int whole = static_cast<int>(f);
    // A whole frequency whose exact period would not fit the n samples takes the bin path.
    if (static_cast<float>(whole) == f && GenSineWholePeriodsLength(whole, rate) <= n)
        return static_cast<float>(GenSineWholePeriods(whole, amplitude, length, out, rate, nullptr));
    *length = n;
    return KorvoGenSineBin(f, amplitude, n, out, rate, nullptr);
}

int GenSineWholePeriodsLength(int f, int rate) {
    if (f <= 0 || rate <= 0) return 0;
    // 64 bits keep the doubling from overflowing. For 1000 Hz at 48,000 the gcd is 1000, so 48
    // samples hold one period, and ten doublings give 49,152.
    std::int64_t l = rate / GenGcd(rate, f);
    while (l < kMinPeriodicLength) l *= 2;
    return l > INT_MAX ? INT_MAX : static_cast<int>(l);
}

int GenSineWholePeriods(int f, float amplitude, int* length, float* out, int rate, float* /*scratch*/) {
    int count = 0;
    GenSineWhole(static_cast<float>(f), amplitude, count, out, rate, kMinPeriodicLength, false);
    if (length) *length = count;
    return f;
}

int GenGcd(int a, int b) {
    // Taken in 64 bits because the magnitude of INT_MIN does not fit an int.
    const std::int64_t g = std::gcd(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
    return g > INT_MAX ? INT_MAX : static_cast<int>(g);
}

float KorvoSnapToBin(float f, int n, int rate) {
    // Below 4 points n/2 - 1 is less than 1, so there is no bin to choose.
    if (n < 4) return f;
    const double c = static_cast<double>(rate) / n;
    const double q = std::trunc(f / c + 0.5);
    // A quotient that is not finite or is huge becomes n, which the clamp below lowers to the top
    // bin. For 1000 Hz at 48,000 and 262,144 points q is 5461, giving about 999.94 Hz.
    std::int64_t k = std::isfinite(q) && q < 1e15 ? static_cast<std::int64_t>(q) : n;
    if (k <= 0) k = 1;
    if (k >= n / 2) k = n / 2 - 1;
    return static_cast<float>(c * static_cast<double>(k));
}

int KorvoRoundNearest(float x) {
    // The wider type matters just below a half: 0.49999997 + 0.5 in single precision would round
    // to 1.
    const long double v = x >= 0 ? std::trunc(static_cast<long double>(x) + 0.5L)
                                 : std::trunc(static_cast<long double>(x) - 0.5L);
    if (std::isnan(v)) return 0;
    // Range checks come before the cast, which is undefined for values outside int.
    if (v >= static_cast<long double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<long double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

int KorvoRoundNearestAlt(float x) { return KorvoRoundNearest(x); }

void KorvoApplyWindow(int type, float* x, int n) {
    // One sample has no window (the step would be 2 pi / 0).
    if (!x || n < 2 || type < 1 || type > 4) return;
    // 8 atan(1) is 2 pi, so the window spans sample 0 to n - 1 and is symmetric; the Hann weight
    // runs from 0 through 2 in the middle back to 0.
    const float a = static_cast<float>(8.0 * std::atan(1.0) / static_cast<unsigned>(n - 1));
    for (int i = 0; i < n; ++i) {
        const float t = a * static_cast<float>(i);
        const double c1 = std::cos(t);  // single precision, as the weights were tuned
        double w = 1.0;
        switch (type) {
        case 1: w = 1.0 - c1; break;
        case 2: w = 1.0 - 1.24 * c1 + 0.244 * std::cos(2.0 * t) - 0.00305 * std::cos(3.0f * t); break;
        case 3: w = 1.0 - 1.3626 * c1 + 0.3938 * std::cos(2.0 * t) - 0.0326 * std::cos(3.0f * t); break;
        case 4:
            w = 1.0 - 1.93 * c1 + 1.29 * std::cos(2.0 * t) - 0.388 * std::cos(3.0 * t) + 0.0322 * std::cos(4.0 * t);
            break;
        default: break;
        }
        x[i] = static_cast<float>(x[i] * w);
    }
}

void KorvoGoertzel(int n, const float* x, double w, double* re, double* im) {
    const double c = std::cos(w), s = std::sin(w), k = 2.0 * c;
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double s0 = k * s1 + x[i] - s2;
        s2 = s1;
        s1 = s0;
    }
    const double a = s1 - c * s2, b = s * s2;
    // The recurrence leaves the sum with its phase referred to the last sample; turning it by -(n
    // - 1) w refers it to sample 0.
    const double phi = (n - 1) * w;
    const double cp = std::cos(phi), sp = -std::sin(phi);
    if (re) *re = cp * a - sp * b;
    if (im) *im = sp * a + cp * b;
}

float KorvoToneAmplitude(const float* x, float f, int rate, int n, float* rms) {
    double re = 0.0, im = 0.0;
    if (x && n > 0 && rate > 0) KorvoGoertzel(n, x, 8.0 * std::atan(1.0) * f / rate, &re, &im);
    // A sine of amplitude 1 over whole periods gives a magnitude of n / 2, hence 0.7071 here.
    if (rms) *rms = n > 0 ? static_cast<float>(std::sqrt(2.0 * (re * re + im * im) / (double(n) * n))) : 0.0f;
    // A sine with phase p sums to a multiple of sin p - j cos p, so -im and re are its cosine and
    // sine parts.
    return KorvoPhaseDeg(static_cast<float>(-im), static_cast<float>(re));
}

float KorvoPhaseDeg(float x, float y) {
    if (x == 0.0f) return y > 0.0f ? 90.0f : (y < 0.0f ? -90.0f : 0.0f);
    if (y == 0.0f) return x < 0.0f ? 180.0f : 0.0f;
    const float t = KorvoAtanF(y / x) * 57.2958f;
    if (x > 0.0f) return t;
    // The arctangent covers the right half plane only: (-1, 1) gives -45, corrected to 135.
    return y < 0.0f ? t - 180.0f : t + 180.0f;
}

float KorvoWrapPhase(float a, float b) {
    // fmod leaves less than one turn either way, so one correction is enough: 170 + 170 = 340
    // becomes -20.
    float p = KorvoFmodF(a + b, 360.0f);
    if (p > 180.0f) p -= 360.0f;
    if (p < -180.0f) p += 360.0f;
    return p;
}

float KorvoPeakAbs(const float* x, int n) { return x ? ArrayPeakAbs(x, n) : 0.0f; }

float KorvoCeil(float x) { return std::ceil(x); }
float KorvoAtanF(float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }
float KorvoCosF(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float KorvoFmodF(float x, float y) { return static_cast<float>(std::fmod(static_cast<double>(x), static_cast<double>(y))); }
