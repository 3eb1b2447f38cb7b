#include "decay/burst_decay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "decay/compensation.h"
#include "dsp/fft.h"
#include "shell/ui/graph_helpers.h"

bool BurstDecayData::Allocate(int pointsPerPeriod_, int periods_, int frequencyCount_) {
    Free();
    const long long points = std::max(0, pointsPerPeriod_), cycles = std::max(0, periods_),
                    count = std::max(0, frequencyCount_);
    const long long rowCount = points * cycles;  // at most 2^62: no overflow in 64 bits
    if (count > kMaxFrequencies || rowCount > kMaxLevels || rowCount * count > kMaxLevels) return false;
    pointsPerPeriod = int(points);
    periods = int(cycles);
    frequencyCount = int(count);
    rows = int(rowCount);
    frequencies.resize(static_cast<std::size_t>(frequencyCount));
    levels.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(frequencyCount));
    return true;
}

void BurstDecayData::Free() {
    frequencies = {};
    levels = {};
    frequencyCount = periods = rows = pointsPerPeriod = 0;
}

void BurstDecayData::Normalize() {
    float peak = -10000.0f;
    for (float v : levels) peak = std::max(peak, v);
    for (float& v : levels) v -= peak;
}

void FftRealToComplexSpectrum(float* buffer, int n) {
    if (n < 2) return;
    FftRealForward(buffer, n);
    const float nyquist = buffer[1];
    for (int k = 1; k < n / 2; ++k) {
        buffer[2 * (n - k)] = buffer[2 * k];
        buffer[2 * (n - k) + 1] = -buffer[2 * k + 1];
    }
    buffer[n] = nyquist;
    buffer[n + 1] = 0.0f;
    buffer[1] = 0.0f;
}

void BurstDecayConvolve(float* burst, const float* spectrum, int n) {
    // The spectrum has exponent − and 1/n; the inverse transform has the same
    // exponent and 1/n, the forward one the opposite exponent and no scaling:
    // so the product needs one factor n for the sum to come out unscaled.
    FftComplexInverse(burst, n);
    const float scale = static_cast<float>(n);
    for (int k = 0; k < n; ++k) {
        const float br = burst[2 * k], bi = burst[2 * k + 1];
        const float sr = spectrum[2 * k], si = spectrum[2 * k + 1];
        burst[2 * k] = (br * sr - bi * si) * scale;
        burst[2 * k + 1] = (br * si + bi * sr) * scale;
    }
    FftComplexForward(burst, n);
}

namespace {

constexpr int kDefaultAxisResolution = 12;

// The used samples copied into the first l floats, the rest of them zero, and
// transformed into l complex bins.
void SignalSpectrum(float* buffer, const float* samples, int used, int l) {
    std::copy(samples, samples + used, buffer);
    std::fill(buffer + used, buffer + l, 0.0f);
    FftRealToComplexSpectrum(buffer, l);
}

int NextPow2(long long n) {
    return static_cast<int>(FftNextPow2(static_cast<unsigned>(std::clamp<long long>(n, 1, 1 << 30))));
}

}  // namespace

int BurstDecayCompute(BurstDecayData& data, const float* samples, int length, float fs, float low,
                      float high, int periods, int pointsPerPeriod, int resolution, int axisResolution,
                      int useFrComp, BurstDecayProgress* progress) {
    data.Free();
    if (samples == nullptr || length < 1 || !(std::isfinite(fs) && fs > 0) || !std::isfinite(low) ||
        !std::isfinite(high))
        return 0;
    periods = std::clamp(periods, 20, 60);
    pointsPerPeriod = std::clamp(pointsPerPeriod, 1, 10);
    const int h = axisResolution >= 1 && axisResolution <= 48 ? axisResolution : kDefaultAxisResolution;
    const int a = resolution == 3 ? 3 : 6;
    const int m = a == 3 ? 10 : 18;

    // Limits: both changes of the high one use the low limit as given.
    high = std::max(high, 2.0f * low);
    high = std::min(high, fs / 2.35f);
    low = std::max(low, 1.2f * fs / static_cast<float>(length));
    low = std::max(low, 20.0f);

    // Frequency grid: low · 2^(k/h) up to high.
    std::vector<float> grid;
    for (int k = 0;; ++k) {
        const double f = k == 0 ? low : low * std::pow(2.0, static_cast<double>(k) / h);
        if (!(f <= high)) break;
        grid.push_back(static_cast<float>(f));
    }
    const int count = static_cast<int>(grid.size());
    if (count == 0) return 0;

    int peak = FindAbsPeak(samples, length);
    if (peak > 512 || peak > length / 2) peak = 0;

    // Transform length: the whole decay of the lowest frequency after the peak.
    long long j = static_cast<long long>((m / 2 + periods) * static_cast<double>(fs) / low + 0.5) + peak;
    int l = NextPow2(std::max<long long>(j, 1024));
    int used = std::min(length, l);
    const int capacity = l;
    std::vector<float> spectrum(2 * static_cast<std::size_t>(capacity));
    std::vector<float> burst(2 * static_cast<std::size_t>(capacity));
    SignalSpectrum(spectrum.data(), samples, used, l);

    if (!data.Allocate(pointsPerPeriod, periods, count)) return 0;
    std::copy(grid.begin(), grid.end(), data.frequencies.begin());
    if (progress) progress->Begin(count, kBurstDecayProgressText);

    const double g = (std::pow(2.0, 1.0 / (2 * a)) - std::pow(2.0, -1.0 / (2 * a))) / 2;
    const int rows = data.rows;
    for (int k = 0; k < count; ++k) {
        const double f = grid[k];
        // Burst: m cycles under a Gaussian envelope, centred on sample c.
        const int y = std::min(static_cast<int>(m * fs / f + 0.5), l);
        const int c = y / 2;
        const double w = 2 * std::numbers::pi * f / fs;
        float* b = burst.data();
        for (int n = 0; n < y; ++n) {
            const double t = n - c;
            const double e = std::exp(-(g * w * t) * (g * w * t));
            b[2 * n] = static_cast<float>(e * std::cos(w * t));
            b[2 * n + 1] = static_cast<float>(e * std::sin(w * t));
        }
        std::fill(b + 2 * y, b + 2 * l, 1e-24f);

        BurstDecayConvolve(b, spectrum.data(), l);
        float* energy = b;  // E[n] over the first l floats
        for (int n = 0; n < l; ++n) energy[n] = b[2 * n] * b[2 * n] + b[2 * n + 1] * b[2 * n + 1];

        const float comp = DecayCompensationDb(useFrComp, static_cast<float>(f));

        // Sampling from the peak on, pointsPerPeriod points per period; both
        // indices held inside the transform.
        const int b0 = c + peak;
        const double step = fs / (pointsPerPeriod * f);
        for (int r = 0; r < rows; ++r) {
            const double x = r * step;
            const double whole = std::floor(x);
            const int i0 = std::min(static_cast<int>(whole) + b0, l - 1);
            const int i1 = std::min(static_cast<int>(std::ceil(x)) + b0, l - 1);
            const double v = energy[i0] + (x - whole) * (static_cast<double>(energy[i1]) - energy[i0]);
            const float level = v >= 1e-30 ? static_cast<float>(10.0 * std::log10(v)) : -300.0f;
            data.levels[static_cast<std::size_t>(r) * count + k] = level - comp;
        }

        // Shortening: the next (higher) frequency decays in fewer samples.
        const long long need = static_cast<long long>((m / 2 + periods) * static_cast<double>(fs) / f + 0.5);
        if (2 * need < j) {
            j = need + peak;
            l = std::min(std::max(NextPow2(j), 256), capacity);
            if (l < used) used = l;
            SignalSpectrum(spectrum.data(), samples, used, l);
        }
        if (progress) progress->Step();
    }
    return count;
}
