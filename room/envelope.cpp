/*
 * Computes the dB envelope of an impulse response by one of two routes. The FFT route weights the
 * half spectrum, builds a second spectrum turned by 90 degrees, transforms both back and adds
 * their squares. The causal route gets the second signal from a short antisymmetric FIR instead.
 * Both floor the power before the logarithm and then shift the curve to a 0 dB peak.
 */
#include "room/envelope.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "dsp/fft.h"
#include "shell/core/pir_params.h"

namespace {

// Normalises out[0 … n−1] (already in dB) so that its largest value is 0.
void NormalisePeak(float* out, int n, float start) {
    // The start equals the caller's power floor in dB, 10·log10(1e-20) = −200, so a silent record
    // comes out as 0 dB throughout.
    float peak = start;
    for (int i = 0; i < n; ++i) peak = std::max(peak, out[i]);
    for (int i = 0; i < n; ++i) out[i] -= peak;
}

}  // namespace

void EtcEnvelopeDb(const float* samples, float* out, int n, int windowType, int sampleRate) {
    if (windowType == kEtcCausal) return EtcEnvelopeCausalDb(samples, out, n);
    if (n <= 0) return;
    n = std::min(n, kPirMaxSamples);
    int N = FftIsPowerOfTwo(n) ? n : int(FftNextPow2(unsigned(n)));
    N = std::clamp(N, 2, kPirMaxSamples);
    n = std::min(n, N);

    std::vector<float> x, h;
    try {
        x.assign(N, 0.0f);
        h.assign(N, 0.0f);
    } catch (const std::bad_alloc&) {
        std::fill(out, out + n, 0.0f);  // no scratch: a flat curve
        return;
    }
    std::copy(samples, samples + n, x.begin());
    FftRealForward(x.data(), N);

    const int m = N / 2;
    std::vector<float> w(m, 1.0f);
    // With m = 1 the divisor m − 1 below would be zero. The cosine brings the last bin, m − 1,
    // down to 0.
    if ((windowType == kEtcHalfHann || windowType == kEtcSpeech) && m > 1) {
        const float f = float(std::numbers::pi / (m - 1));
        for (int i = 1; i < m; ++i) w[i] = 0.5f + 0.5f * std::cos(i * f);
        if (windowType == kEtcSpeech && sampleRate > 0) {
            // Number of bins below 300 Hz: at 48000 Hz and N = 1024 a bin is 46.875 Hz wide, so b
            // = 6 and bin 3 is halved.
            const int b = int(300.0 / (double(sampleRate) / N));
            for (int i = 1; i < std::min(b, m); ++i)
                w[i] *= float(0.5 - 0.5 * std::cos(std::numbers::pi * i / b));
        }
    }
    for (int i = 1; i < m; ++i) {
        // Multiplies the bin by −j: the real part becomes im, the imaginary part −re. This must
        // precede the scaling of x below, or h would be weighted twice.
        h[2 * i] = w[i] * x[2 * i + 1];
        h[2 * i + 1] = -w[i] * x[2 * i];
        x[2 * i] *= w[i];
        x[2 * i + 1] *= w[i];
    }
    // The packed DC and Nyquist values; their counterparts in h are still zero from the assign.
    x[0] = x[1] = 0.0f;
    FftRealInverse(h.data(), N);
    FftRealInverse(x.data(), N);
    for (int i = 0; i < n; ++i)
        out[i] = float(10.0 * std::log10(std::max(double(x[i]) * x[i] + double(h[i]) * h[i], 1e-20)));
    NormalisePeak(out, n, -200.0f);
}

void EtcHilbertFir(int n, const float* in, float* out) {
    constexpr int kHalf = 30;
    float taps[2 * kHalf + 1] = {};
    const float step = float(2.0 * std::numbers::pi / 60.0);
    for (int k = 1; k <= kHalf; ++k) {
        // Even taps of the Hilbert transformer are zero and keep their initial value.
        if (k % 2 == 0) continue;
        const double w = 0.54 + 0.46 * std::cos(k * step);
        taps[kHalf + k] = float(-2.0 * w / (std::numbers::pi * k));
        taps[kHalf - k] = -taps[kHalf + k];
    }
    FirConvolveCentred(out, taps, 2 * kHalf + 1, -kHalf, in, n);
}

void EtcEnvelopeCausalDb(const float* samples, float* out, int n) {
    if (n <= 0) return;
    EtcHilbertFir(n, samples, out);
    // Until it is overwritten here, out[i] holds the Hilbert transform, so out must not be the
    // samples array.
    for (int i = 0; i < n; ++i)
        out[i] = float(10.0 * std::log10(std::max(double(samples[i]) * samples[i] + double(out[i]) * out[i], 1e-24)));
    NormalisePeak(out, n, -240.0f);
}

void FirConvolveCentred(float* out, const float* taps, int count, int firstTap, const float* in, int n) {
    // Tap indices in 64 bits: firstTap + count − 1 may lie outside int.
    const long long first = firstTap, last = first + count - 1;
    for (int i = 0; i < n; ++i) {
        // Tap indices k with 0 ≤ i − k ≤ n − 1 (none when count ≤ 0).
        const long long from = std::max<long long>(first, i - n + 1), to = std::min<long long>(last, i);
        // For n = 100 and taps −30 to 30, i = 0 sums k = −30 to 0 and reads in[30] down to in[0].
        double s = 0;
        for (long long k = from; k <= to; ++k) s += double(taps[k - first]) * in[i - k];
        out[i] = float(s);
    }
}
