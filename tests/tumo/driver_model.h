// Impedance curves of the lumped driver model, for the Thiele-Small tests:
// Z = Re + j w Le + (R2 || j w L2) + Res / (1 + j Qms (f/Fs - Fs/f)),
// Res = Re Qms / Qes, on a grid of 48 points per octave through Fs.
// Header-only.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>

#include "tumo/tumo_curve.h"

namespace tumotest {

struct Driver {
    double re = 6, fs = 50, qms = 4, qes = 0.5, le = 0, r2 = 0, l2 = 0;
};

inline std::complex<double> ModelZ(const Driver& d, double f) {
    using cd = std::complex<double>;
    const double w = 2 * std::numbers::pi * f;
    cd z = d.re + cd(0, w * d.le);
    if (d.r2 > 0 && d.l2 > 0) z += d.r2 * cd(0, w * d.l2) / (d.r2 + cd(0, w * d.l2));
    const double res = d.re * d.qms / d.qes;
    return z + res / cd(1, d.qms * (f / d.fs - d.fs / f));
}

// `below` points under d.fs and `above` over it (fs/5 to 400 fs by default).
inline TumoCurve ModelCurve(const Driver& d, int below = 111, int above = 415) {
    TumoCurve c;
    c.count = below + above + 1;
    for (int i = 0; i < c.count; ++i) {
        const double f = d.fs * std::pow(2.0, double(i - below) / 48.0);
        const std::complex<double> z = ModelZ(d, f);
        c.frequency[i] = float(f);
        c.magnitude[i] = float(std::abs(z));
        c.phase[i] = float(std::arg(z) * 180 / std::numbers::pi);
    }
    return c;
}

// The reference driver (Re 6, Fs 50, Qms 4, Qes 0.5, D 15 cm, Vas 40 L) in a
// closed box of vb m^3, and with madd kg on its cone.
inline constexpr double kRhoC2 = 140449.5;
inline const double kSd = std::numbers::pi * 0.075 * 0.075;
inline const double kCms = 0.040 / (kRhoC2 * kSd * kSd);
inline const double kMms = 1 / (std::pow(2 * std::numbers::pi * 50, 2) * kCms);

inline Driver InBox(double vb) {
    Driver d;
    const double k = std::sqrt(1 + 0.040 / vb);
    d.fs *= k;
    d.qes *= k;
    d.qms *= k;
    return d;
}

inline Driver WithMass(double madd) {
    Driver d;
    const double k = std::sqrt((kMms + madd) / kMms);
    d.fs /= k;
    d.qes *= k;
    d.qms *= k;
    return d;
}

}  // namespace tumotest
