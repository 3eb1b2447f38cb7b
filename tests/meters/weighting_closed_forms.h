// Closed forms the meters' tests measure against: the A and C weighting
// functions of IEC 61672-1 Annex E, the meters' 5 Hz DC blocker and their
// band-pass filters. Header-only.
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

// The meters' third-order Butterworth band-pass of relative bandwidth bw
// (noise bandwidth fc·bw; 2^(1/2n) − 2^(−1/2n) for a 1/n-octave band) in dB
// at f: its band edges fc·h^±1 with h − 1/h = 1/q, q = (π/3)/bw, mapped by the
// bilinear transform's tan(π f / fs).
inline double BandPassDb(double f, double fc, double fs, double bw) {
    const double q = (kPi / 3) / bw;
    const double h = (1 + std::sqrt(1 + 4 * q * q)) / (2 * q);
    const double w1 = std::tan(kPi * fc / h / fs), w2 = std::tan(kPi * fc * h / fs), w = std::tan(kPi * f / fs);
    const double x = (w * w - w1 * w2) / (w * (w2 - w1));
    return -10 * std::log10(1 + std::pow(x, 6));
}
// The relative bandwidth of a 1/n-octave band.
inline double BandwidthOf(int n) { return std::pow(2.0, 0.5 / n) - std::pow(2.0, -0.5 / n); }

}  // namespace testmeters
