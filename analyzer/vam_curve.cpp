/*
 * Turns per-bin curve values into pixel vertices. Both Build forms end in the second, which maps
 * the bins between the limits into all_ and, on request, condenses them into reduced_. The
 * returned reference is one of these two members, so the next call overwrites it.
 */
#include "analyzer/vam_curve.h"

#include <algorithm>
#include <cmath>

VamCurvePoints::VamCurvePoints() {
    all_.reserve(kVamMaxFftSize / 2);
    reduced_.reserve(kVamMaxFftSize / 2);
}

const std::vector<PixelPoint>& VamCurvePoints::Build(const VamModel& m, const PixelMapping& map, bool logX,
                                                     const float* values, int n, float rate, const float* minus,
                                                     bool reduce) {
    return Build(m.params.freqLow, m.params.freqHigh, map, logX, values, n, rate, minus, reduce);
}

const std::vector<PixelPoint>& VamCurvePoints::Build(float low, float high, const PixelMapping& map, bool logX,
                                                     const float* values, int n, float rate, const float* minus,
                                                     bool reduce) {
    all_.clear();
    reduced_.clear();
    int i0 = 0, i1 = 0;
    RtBinRange(n, rate, low, high, i0, i1);
    // Both buffers are already cleared here, so a missing or empty curve gives an empty list, not
    // the previous one.
    if (values == nullptr || n <= 0) return all_;
    const double bw = double(rate) / n;
    for (int k = i0; k < i1; ++k) {
        const double f = k * bw;
        // Bin 0 lies at 0 Hz; the clamp makes its logarithm -30 instead of minus infinity.
        const double x = logX ? std::log10(std::max(f, 1e-30)) : f;
        const double y = minus ? double(values[k]) - minus[k] : double(values[k]);
        all_.push_back({map.X(x), map.Y(y)});
    }
    if (!reduce) return all_;
    ReduceColumnPolyline(all_.data(), all_.size(), reduced_);
    return reduced_;
}
