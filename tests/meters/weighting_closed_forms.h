// Closed forms the meters' tests measure against: the A and C weighting
// functions of IEC 61672-1 Annex E and the meters' 5 Hz DC blocker. Header-only.
#pragma once

#include <cmath>
#include <complex>

namespace testmeters {

inline constexpr double kPi = 3.14159265358979323846;

// IEC 61672-1 Annex E: the A and C weighting functions in closed form.
inline double AnnexC(double f) {
    const double f1 = 20.598997, f4 = 12194.217;
    const double f2_ = f * f;
    return 20 * std::log10(f4 * f4 * f2_ / ((f2_ + f1 * f1) * (f2_ + f4 * f4))) + 0.062;
}
inline double AnnexA(double f) {
    const double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217;
    const double s = f * f;
    return 20 * std::log10(f4 * f4 * s * s /
                           ((s + f1 * f1) * std::sqrt(s + f2 * f2) * std::sqrt(s + f3 * f3) * (s + f4 * f4))) +
           2.000;
}
// The 5 Hz DC blocker y[n] = x[n] − x[n−1] + p·y[n−1], p = 1 − 2π·5/fs, in dB at f.
inline double HighPassDb(double f, double fs) {
    const double p = 1 - 2 * kPi * 5 / fs;
    const std::complex<double> z = std::polar(1.0, -2 * kPi * f / fs);
    return 20 * std::log10(std::abs(1.0 - z) / std::abs(1.0 - p * z));
}

}  // namespace testmeters
