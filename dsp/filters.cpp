#include "dsp/filters.h"

#include <cctype>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// One sample through a chain of direct-form-I sections (b0 = 1):
// y = x + b1·x[n−1] + b2·x[n−2] − a1·y[n−1] − a2·y[n−2].
template <class T, class Section>
T RunSections(Section* sections, int count, T v) {
    for (int i = 0; i < count; ++i) {
        Section& s = sections[i];
        const T y = v + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = v;
        s.y2 = s.y1;
        s.y1 = y;
        v = y;
    }
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Weighting magnitude formulas

float WeightingGainC(float f) {
    const double f2 = double(f) * f;
    const double g = 1.0069 * 148840000.0 * f2 / ((f2 + 424.36) * (f2 + 148840000.0));
    return float(g);
}

float WeightingGainB(float f) {
    const double f2 = double(f) * f;
    const double g = 1.0198 * 148840000.0 * f2 * f /
                     (std::sqrt(f2 + 25122.25) * (f2 + 424.36) * (f2 + 148840000.0));
    return float(g);
}

float WeightingGainA(float f) {
    const double f2 = double(f) * f;
    const double g = 1.2589 * 148840000.0 * f2 * f2 /
                     ((f2 + 424.36) * std::sqrt(f2 + 11491.84) * std::sqrt(f2 + 544496.41) *
                      (f2 + 148840000.0));
    return float(g);
}

// ---------------------------------------------------------------------------
// WeightingFilter

namespace {

// Analog section (c0 + c1·s + c2·s²) / (d0 + d1·s + d2·s²).
struct AnalogSection {
    double c0, c1, c2, d0, d1, d2;
};

double AnalogMagnitude(const AnalogSection& a, double w) {
    const std::complex<double> s(0.0, w);
    return std::abs((a.c0 + a.c1 * s + a.c2 * s * s) / (a.d0 + a.d1 * s + a.d2 * s * s));
}

}  // namespace

void WeightingFilter::Design(int curve, double fs) {
    const int c = std::toupper(static_cast<unsigned char>(curve & 0xFF));
    const char kind = (c == 'A' || c == 'B') ? char(c) : 'C';
    sectionCount = kind == 'A' ? 4 : kind == 'B' ? 3 : 2;
    gain = kind == 'A' ? std::pow(10.0, 0.09985) : kind == 'B' ? std::pow(10.0, 0.0085)
                                                                : std::pow(10.0, 0.003095);
    for (auto& s : sections) s = Section{};

    constexpr double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217, f5 = 158.5;
    const double corner[kMaxSections] = {f1, f4, kind == 'A' ? f2 : f5, f3};
    const bool valid = std::isfinite(fs) && fs > 0;
    for (int i = 0; i < sectionCount; ++i) {
        const double f = corner[i];
        const double w = valid ? 2.0 * fs * std::tan(kPi * f / fs) : 0.0;
        const double wa = 2.0 * kPi * f;  // unwarped, for the 1 kHz reference below
        AnalogSection a{}, ref{};
        if (i == 0) {
            a = {0, 0, 1, w * w, 2 * w, 1};
            ref = {0, 0, 1, wa * wa, 2 * wa, 1};
        } else if (i == 1) {
            a = {w * w, 0, 0, w * w, 2 * w, 1};
            ref = {wa * wa, 0, 0, wa * wa, 2 * wa, 1};
        } else {
            a = {0, 1, 0, w, 1, 0};
            ref = {0, 1, 0, wa, 1, 0};
        }
        if (!valid || f >= 0.5 * fs) {
            // Not realisable at this rate: the section passes the signal, and
            // the gain takes its analog magnitude at 1 kHz so the reference
            // frequency keeps its 0 dB.
            gain *= AnalogMagnitude(ref, 2.0 * kPi * 1000.0);
            continue;
        }
        // Bilinear transform s = 2fs·(1 − z⁻¹)/(1 + z⁻¹).
        const double k1 = 2.0 * fs, k2 = 4.0 * fs * fs;
        const double N = a.c0 + k1 * a.c1 + k2 * a.c2;
        const double D = a.d0 + k1 * a.d1 + k2 * a.d2;
        Section& s = sections[i];
        if (a.c2 == 0 && a.d2 == 0) {
            // A first-order section stays first order: the second-order form
            // would carry a pole at z = −1, cancelled only by a zero there,
            // which rounding can leave on or outside the unit circle.
            s.a1 = (a.d0 - k1 * a.d1) / D;
            s.b1 = (a.c0 - k1 * a.c1) / N;
        } else {
            s.a1 = (2 * a.d0 - 2 * k2 * a.d2) / D;
            s.a2 = (a.d0 - k1 * a.d1 + k2 * a.d2) / D;
            s.b1 = (2 * a.c0 - 2 * k2 * a.c2) / N;
            s.b2 = (a.c0 - k1 * a.c1 + k2 * a.c2) / N;
        }
        gain *= N / D;
    }
}

void WeightingFilter::Reset() {
    for (auto& s : sections) s.x1 = s.x2 = s.y1 = s.y2 = 0;
}

double WeightingFilter::Process(double x) { return RunSections(sections, sectionCount, x * gain); }

// ---------------------------------------------------------------------------
// BiquadCascade

int BiquadCascade::ButterworthPoles(int order, double* re, double* im, int maxPoles) {
    int count = 0;
    if (order < 1 || maxPoles < 1) return 0;
    if (order % 2 == 1) {
        re[count] = -1.0;
        im[count] = 0.0;
        ++count;
    }
    for (int i = 0; i < order / 2 && count < maxPoles; ++i) {
        const double angle = (double(2 * i + 1) / (2.0 * order) + 0.5) * kPi;
        re[count] = std::cos(angle);
        im[count] = std::sin(angle);
        ++count;
    }
    return count;
}

void BiquadCascade::DesignBandPass(int n, float fc, float fs) {
    for (auto& s : sections) s = Section{};
    sectionCount = kMaxSections;
    gain = 0.0f;  // silent until a valid design is made
    const double c = fc, rate = fs;
    if (n < 1 || !std::isfinite(c) || !std::isfinite(rate) || c <= 0 || rate <= 0 ||
        c >= 0.5 * rate)
        return;

    // Nominal edges and the design edges of the widened quality.
    const double f1 = c * std::pow(2.0, -1.0 / (2.0 * n));
    const double f2 = c * std::pow(2.0, 1.0 / (2.0 * n));
    const double q = (kPi / 3.0) * c / (f2 - f1);
    const double h = (1.0 + std::sqrt(1.0 + 4.0 * q * q)) / (2.0 * q);
    double lo = c / h, hi = c * h;
    // An upper edge past Nyquist would prewarp to infinity or below zero:
    // hold it below Nyquist, keeping the lower edge under it.
    const double limit = 0.45 * rate;
    if (hi > limit) {
        const double ratio = hi / lo;
        hi = limit;
        if (lo >= hi) lo = hi / ratio;
    }

    double pr[2], pi[2];
    ButterworthPoles(3, pr, pi, 2);
    const double w1 = std::tan(kPi * lo / rate), w2 = std::tan(kPi * hi / rate);
    const double w0sq = w1 * w2, bw = w2 - w1;

    // Analog sections B·s / (s² + a1·s + a0): the real pole, then the two
    // roots of s² − p·B·s + ω0² = 0 of the complex pole, each with its conjugate.
    struct Analog {
        double b0, b1, b2, a0, a1, a2;
    } an[3];
    an[0] = {0, bw, 0, w0sq, -pr[0] * bw, 1};
    const std::complex<double> p(pr[1], pi[1]);
    const std::complex<double> disc = std::sqrt(p * p * bw * bw - 4.0 * w0sq);
    const std::complex<double> r1 = (p * bw + disc) / 2.0, r2 = (p * bw - disc) / 2.0;
    an[1] = {0, bw, 0, std::norm(r1), -2.0 * r1.real(), 1};
    an[2] = {0, bw, 0, std::norm(r2), -2.0 * r2.real(), 1};

    // Unity gain at the centre.
    const std::complex<double> s(0.0, std::sqrt(w0sq));
    std::complex<double> hc = 1.0;
    for (const auto& a : an) hc *= (a.b0 + a.b1 * s + a.b2 * s * s) / (a.a0 + a.a1 * s + a.a2 * s * s);
    const double mag = std::abs(hc);
    if (!(mag > 0) || !std::isfinite(mag)) return;
    an[0].b0 /= mag;
    an[0].b1 /= mag;
    an[0].b2 /= mag;

    double total = 1.0;
    for (int i = 0; i < 3; ++i) {
        const Analog& a = an[i];
        const double S = a.a0 + a.a1 + a.a2;
        const double db0 = (a.b0 + a.b1 + a.b2) / S;
        const double db1 = 2.0 * (a.b0 - a.b2) / S;
        const double db2 = (a.b0 - a.b1 + a.b2) / S;
        Section& sec = sections[i];
        sec.analogB0 = float(a.b0);
        sec.analogA0 = float(a.a0);
        sec.a1 = float(2.0 * (a.a0 - a.a2) / S);
        sec.a2 = float((a.a0 - a.a1 + a.a2) / S);
        sec.b1 = float(db1 / db0);
        sec.b2 = float(db2 / db0);
        total *= db0;
    }
    gain = float(total);
    if (!std::isfinite(gain)) {
        for (auto& sec : sections) sec = Section{};
        gain = 0.0f;
    }
}

void BiquadCascade::Reset() {
    for (auto& s : sections) s.x1 = s.x2 = s.y1 = s.y2 = 0;
}

float BiquadCascade::ProcessSections(float x) { return RunSections(sections, sectionCount, x * gain); }

float BiquadCascade::Process(float x) { return ProcessSections(x); }

void BiquadCascade::FilterForward(const float* src, float* dst, int count) {
    for (int i = 0; i < count; ++i) dst[i] = ProcessSections(src[i]);
}

void BiquadCascade::FilterBackward(const float* src, float* dst, int count) {
    for (int i = count - 1; i >= 0; --i) dst[i] = ProcessSections(src[i]);
}

BiquadCascade theBandFilter;

void FiltBandForward(float* buf, int count, int n, float fc, float fs) {
    theBandFilter.DesignBandPass(n, fc, fs);
    theBandFilter.FilterForward(buf, buf, count);
}

void FiltBandBackward(float* buf, int count, int n, float fc, float fs) {
    theBandFilter.DesignBandPass(n, fc, fs);
    theBandFilter.FilterBackward(buf, buf, count);
}

float FiltBandQ(int n) {
    return float(1.047198 / (std::pow(2.0, 1.0 / (2.0 * n)) - std::pow(2.0, -1.0 / (2.0 * n))));
}

float FiltBandGain(float f, float f0, float q) {
    float x = q * (f / f0 - f0 / f);
    x *= x;
    return 1.0f / (1.0f + x * x * x);
}
