#include "decay/csd_slices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "decay/compensation.h"
#include "dsp/fft.h"
#include "dsp/fourier_math.h"
#include "dsp/interpolate.h"
#include "shell/core/sorv_records.h"

namespace {

constexpr float kPowerFloor = 1e-20f;

bool IsCsdFftLength(int n) { return n >= 128 && n <= 2048 && FftIsPowerOfTwo(n); }

bool IsSmoothingResolution(int n) { return n == 1 || n == 3 || n == 6 || n == 9 || n == 12; }

// P = nearest whole number of bins to the top frequency, at least 2 (the log
// axis divides by P − 1) and at most N/2 − 5.
int PointCountFor(double maxFrequency, double df, int n) {
    const int most = n / 2 - 5;
    double p = maxFrequency / df + 0.5;
    if (!std::isfinite(p) || p > most) p = most;
    return std::max(2, static_cast<int>(p));
}

}  // namespace

CsdSlices::CsdSlices(const CsdParams& params)
    : blocks_(std::clamp<int>(params.maxSlices, kMinBlocks, kMaxBlocks)),
      shift_(std::clamp<int>(params.shift, 1, kMaxShift)),
      fftLength_(IsCsdFftLength(params.fftLength) ? params.fftLength : kDefaultFftLength),
      smoothingRes_(IsSmoothingResolution(params.smoothingRes) ? params.smoothingRes : kDefaultSmoothingRes),
      stf_(params.analysisMode != 0),
      logAxis_(params.logFrAxis != 0),
      smooth_(params.smooth != 0),
      useFrComp_(params.useFrComp),
      samples_(params.firstSample),
      length_(params.firstSample ? std::max(0, int{params.gatedLength}) : 0) {
    // A rate that is no rate leaves no valid frequency: every slice reads the floor.
    fs_ = std::isfinite(params.sampleRate) && params.sampleRate > 0 ? params.sampleRate : 0.0f;
    if (fs_ == 0.0f) length_ = 0;
    const float rise = std::isfinite(params.riseTime) ? params.riseTime : CsdParams{}.riseTime;
    riseSeconds_ = std::clamp(rise, kMinRiseMs, kMaxRiseMs) / 1000.0f;

    df_ = fs_ / static_cast<float>(fftLength_);
    points_ = PointCountFor(params.maxFrequency, df_, fftLength_);
    fmax_ = df_ * static_cast<float>(points_);
    timeSpanMs_ = fs_ > 0 ? static_cast<float>(shift_) * static_cast<float>(blocks_ - 1) / fs_ * 1000.0f : 0.0f;

    const auto n = static_cast<std::size_t>(fftLength_);
    const auto row = static_cast<std::size_t>(points_ + 1);
    block_.assign(n, 0.0f);
    binDb_.assign(n / 2, 0.0f);
    window_.assign(n, 0.0f);
    freqs_.assign(row, 0.0f);
    slices_.assign(row * static_cast<std::size_t>(blocks_), 0.0f);
    scratch_.assign(static_cast<std::size_t>(points_ + 4), 0.0f);
}

void CsdSlices::FillAxis() {
    const int p = points_;
    if (logAxis_) {
        SpecLogFrequencies(p, freqs_.data(), df_, fmax_);
        // The point above the last one, mirrored geometrically: it bounds the
        // last point's spacing and band.
        freqs_[p] = freqs_[p - 2] > 0 ? freqs_[p - 1] * (freqs_[p - 1] / freqs_[p - 2]) : 0.0f;
    } else {
        for (int i = 0; i <= p; ++i) freqs_[i] = static_cast<float>(i + 1) * df_;
    }
}

void CsdSlices::FillWindow() {
    const int n = fftLength_, half = n / 2;
    if (stf_) {
        for (int i = 0; i < n; ++i)
            window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));
        return;
    }
    const double r = std::min(std::floor(2.0 * riseSeconds_ * fs_) + 1.0, static_cast<double>(half));
    for (int i = 0; i < half; ++i) {
        double w = 1.0;
        if (i < r) {
            const double x = std::numbers::pi * i / r;
            w = (0.5 - 0.62 * std::cos(x) + 0.122 * std::cos(2 * x) - 0.001525 * std::cos(3 * x)) / 1.243526;
        }
        window_[i] = static_cast<float>(w);
    }
    for (int i = 0; i < half; ++i) window_[half + i] = window_[half - 1 - i];
}

void CsdSlices::Compute() {
    FillAxis();
    FillWindow();
    const int n = fftLength_, p = points_;
    float* buf = block_.data();
    for (int b = 0; b < blocks_; ++b) {
        const int start = b * shift_;
        int zeros = 0;
        for (int j = 0; j < n; ++j) {
            if (start + j < length_) {
                buf[j] = window_[j] * samples_[start + j];
            } else {
                buf[j] = 0.0f;
                ++zeros;
            }
        }
        FftRealForward(buf, n);
        SpecPower(n, buf, buf, kPowerFloor);
        const int valid = n - zeros <= 1 ? 2 : n - zeros;
        const float fLow = fs_ > 0 ? fs_ / static_cast<float>(valid) : 0.0f;
        float* slice = Slice(b);
        if (logAxis_) {
            ResampleToAxis(buf, slice);
            if (smooth_) SmoothOctave(slice);
            for (int i = 0; i < p; ++i)
                slice[i] = freqs_[i] < fLow || fs_ == 0 ? kFloorDb : 10.0f * std::log10(slice[i]);
        } else {
            for (int i = 0; i < p; ++i)
                slice[i] = freqs_[i] < fLow || fs_ == 0 ? kFloorDb : 10.0f * std::log10(buf[i + 1]);
        }
        DecaySubtractCompensation(useFrComp_, freqs_.data(), slice, p);
    }

    float peak = -1000.0f;
    for (int b = 0; b < blocks_; ++b) {
        const float* slice = Slice(b);
        for (int i = 0; i < p; ++i) peak = std::max(peak, slice[i]);
    }
    for (int b = 0; b < blocks_; ++b) {
        float* slice = Slice(b);
        for (int i = 0; i < p; ++i) slice[i] -= peak;
    }
    peakLevel_ = peak;
}

void CsdSlices::ResampleToAxis(const float* power, float* slice) {
    const int p = points_, top = fftLength_ / 2 - 1;
    const float df = df_;
    if (!(df > 0)) {
        std::fill(slice, slice + p, kPowerFloor);
        return;
    }
    const float* f = freqs_.data();  // f[p] is the mirrored point above the last
    // Levels of the bins the interpolated points read, each converted once.
    float* db = binDb_.data();
    int converted = 1;
    bool banding = false;
    for (int i = 0; i < p; ++i) {
        if (!banding && f[i + 1] - f[i] < 2.0f * df) {
            int j = static_cast<int>(std::floor(f[i] / df));
            j = j > 2 ? j - 1 : 1;
            for (; converted <= j + 3; ++converted)
                db[converted] = 10.0f * std::log10(std::max(power[converted], 1e-24f));
            const float v = std::max(SpecInterpolate(4, static_cast<float>(j) * df, df, db + j, f[i], 2), -240.0f);
            slice[i] = std::pow(10.0f, v / 10.0f);
            continue;
        }
        banding = true;
        const float below = i > 0 ? f[i - 1] : f[0] * (f[0] / f[1]);
        const int lo = std::clamp(static_cast<int>(std::sqrt(below * f[i]) / df), 1, top);
        int hi = std::min(static_cast<int>(std::sqrt(f[i] * f[i + 1]) / df), top);
        if (hi < lo) hi = lo;
        double sum = 0;
        for (int k = lo; k <= hi; ++k) sum += power[k];
        slice[i] = static_cast<float>(sum / (hi - lo + 1));
    }
}

void CsdSlices::SmoothOctave(float* slice) {
    const int p = points_;
    const float* f = freqs_.data();
    // Half a 1/n octave in axis intervals; the geometric axis makes it the same
    // everywhere. At most P − 1.
    const double edge = f[0] * std::pow(2.0, 1.0 / (2.0 * smoothingRes_));
    int h = 1;
    while (h < p - 1 && !(f[h] > edge)) ++h;
    float* out = scratch_.data();
    for (int k = 0; k < p; ++k) {
        const int a = std::max(0, k - h), b = std::min(p - 1, k + h);
        double sum = 0;
        for (int i = a; i <= b; ++i) sum += slice[i];
        const float mean = static_cast<float>(sum / (b - a + 1));
        out[k] = mean == 0.0f ? kPowerFloor : mean;
    }
    std::copy(out, out + p, slice);
}
