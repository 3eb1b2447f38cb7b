// The tests' closed form of the impulse-response low-pass: 65 taps of a
// Kaiser-windowed sinc (cut-off fc as a fraction of the rate, shape beta,
// I0 from the standard library), normalised to DC gain 1. Header-only.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

namespace testsupport {

inline std::vector<double> KaiserSincTaps(double fc, double beta) {
    constexpr int kTaps = 65, kMid = 32;
    std::vector<double> t(kTaps);
    double sum = 0;
    for (int k = 0; k < kTaps; ++k) {
        const int i = k - kMid;
        const double sinc = i == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * i) / (std::numbers::pi * i);
        const double r = double(i) / kMid;
        t[k] = sinc * std::cyl_bessel_i(0.0, beta * std::sqrt(1 - r * r)) / std::cyl_bessel_i(0.0, beta);
        sum += t[k];
    }
    for (double& v : t) v /= sum;
    return t;
}

// The taps the measurement's low-pass uses at 48 kHz.
inline std::vector<double> KaiserSincTaps48k() { return KaiserSincTaps(double(21400.0f / 48000.0f), 9.0); }

}  // namespace testsupport
