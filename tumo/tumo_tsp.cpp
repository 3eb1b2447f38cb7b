/*
 * Works out driver parameters from one or two impedance curves. A TspModel finds each curve's peak
 * when built; Calculate then picks the free-air curve, derives its resonance and Q values,
 * compares them with the second curve to get mass and compliance, and last fits the voice coil,
 * which needs those Q values already in the result. Each finished stage sets a state bit, and the
 * text functions print the mechanical and coil groups only when their bit is set. SummaryText can
 * raise the bad-data flag that Calculate obeys, so it has to run first for a too small frequency
 * shift to be refused.
 */
#include "tumo/tumo_tsp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);
constexpr double kRhoC2 = 140449.5;                   // rho c^2 with rho 1.18 kg/m^3, c 345 m/s
constexpr double kRhoOverC = 0.0034202898550724638;  // rho / c
constexpr double kCOverRho = 345.0 / 1.18;

int Points(const TumoCurve& c) { return std::clamp(c.count, 0, kTumoCurvePoints); }

// Zero, negative, infinite and NaN values all fail, so one test at the end of a chain of divisions
// catches a failure anywhere in it.
bool Positive(double v) { return std::isfinite(v) && v > 0.0; }

// Re plus the motional impedance at f (double precision).
void MotionalImpedance(double re, double fs, double qt, double qms, double f, double& zr, double& zi) {
    // At f = fs, c is 0 and the result is re x qms / qt with no imaginary part: 6 ohm, Qms 4 and
    // Qt 0.4 give 60 ohm. Far from fs it falls back towards re. fs, qt and qms are divisors and
    // must not be zero.
    const double x = f / fs, c = 1.0 - x * x, q1 = x / qt, q2 = x / qms;
    const double d = c * c + q2 * q2;
    zr = re * (c * c + q1 * q2) / d;
    zi = re * c * (q1 - q2) / d;
}

// The electrical part of one curve: the resonance (moved to the phase's zero
// crossing), Qms from the points below it, Qes and Qt.
struct Resonance {
    bool ok = false;
    double zmax = 0, zmin = 0, fs = 0, qms = 0, qes = 0, qt = 0;
    int index = 0;
};

Resonance ResonanceOf(const TumoCurve& c, double re) {
    Resonance res;
    const TspPeak peak = TspFindPeak(c);
    const int p = peak.index;
    res.zmax = peak.zmax;
    res.zmin = peak.zmin;
    res.index = p;
    double fs = c.frequency[p];
    if (p >= 1) {
        const double ph0 = c.phase[p - 1], ph1 = c.phase[p];
        // The phase passes through zero at resonance, so a sign change just before the peak allows
        // a straight-line interpolation: +6 degrees at 50 Hz and -2 at 52 Hz give 51.5 Hz. Equal
        // phases are left out because their difference is the divisor.
        if (ph0 * ph1 <= 0.0 && ph1 != ph0)
            fs = c.frequency[p] - std::fabs(ph1 * (c.frequency[p - 1] - c.frequency[p]) / (ph1 - ph0));
    }
    res.fs = fs;
    // The early returns leave ok false but zmax, zmin and fs filled in; Calculate reads zmin
    // before it looks at ok.
    if (!Positive(re) || !Positive(fs)) return res;
    const double r0 = res.zmax / re;
    if (!(r0 > 1.0) || !std::isfinite(r0)) return res;
    // The geometric mean of Re and the peak. Points above it have rk * rk > r0 > 1, which keeps
    // the divisor under the root in q positive.
    const double limit = re * std::sqrt(r0);
    int u = 0;
    while (u < p && !(c.magnitude[u] > limit)) ++u;
    if (u >= p) return res;  // no point below the resonance: Q_u would divide by 0
    auto q = [&](int k) {
        // f2 is the mirror frequency of point k about fs, where an ideal curve has the same
        // magnitude. With fs 50, a point at 40 Hz, r0 4 and rk 2, f2 is 62.5 and Qms = 50 / 22.5 x
        // 2 = 4.44.
        const double rk = c.magnitude[k] / re, f2 = fs * fs / c.frequency[k];
        return fs / (f2 - c.frequency[k]) * std::sqrt((r0 * r0 - rk * rk) / (rk * rk - 1.0));
    };
    double qms = q(u);
    // Averages the lower half of the flank only, since close to the peak both f2 - f and the root
    // shrink to zero and small errors grow. With u 10 and p 20, count is 5 and points 10 to 14 are
    // used; a count of 2 or less keeps point u alone.
    const int count = (p - u) / 2;
    if (count > 2) {
        for (int k = u + 1; k <= u + count - 1; ++k) qms += q(k);
        qms /= count;
    }
    if (!Positive(qms)) return res;
    res.qms = qms;
    // With Qms 4.44 and r0 4, Qes is 1.48 and Qt 1.11, which equals Qms / r0.
    res.qes = qms / (r0 - 1.0);
    res.qt = qms * res.qes / (qms + res.qes);
    res.ok = Positive(res.qes) && Positive(res.qt);
    return res;
}

std::string F2(double v) { return plat::FormatFixed(v, 2); }
std::string F1(double v) { return plat::FormatFixed(v, 1); }
std::string F6(double v) { return plat::FormatFixed(v, 6); }  // "%f"

}  // namespace

void TspResults::ImpedanceAt(float f, float& zr, float& zi) const {
    double r = 0, i = 0;
    MotionalImpedance(Re, Fs, Qt, Qms, f, r, i);
    zr = float(r);
    zi = float(i);
}

TspPeak TspFindPeak(const TumoCurve& c) {
    const int n = Points(c);
    TspPeak peak{0.0f, n > 0 ? c.frequency[0] : 0.0f, 0.0f, 0};
    for (int i = 0; i + 1 < n; ++i) {
        if (c.magnitude[i] > c.magnitude[i + 1] && std::fabs(c.phase[i]) < 15.0f && c.magnitude[i] > peak.zmax) {
            peak.zmax = c.magnitude[i];
            peak.fs = c.frequency[i];
            peak.index = i;
        }
    }
    // The search starts at the peak so that the low values below resonance don't count; the wanted
    // minimum is the dip before the coil's inductance takes over.
    if (n > 0) peak.zmin = *std::min_element(c.magnitude + peak.index, c.magnitude + n);
    return peak;
}

bool TspVoiceCoilFit(const TumoCurve& a, TspMethod m, TspResults& r) {
    const int n = Points(a) - 1;
    if (n < 2) return false;
    const int p = TspFindPeak(a).index;
    int q = p;
    for (int i = p; i <= n - 1; ++i)
        if (a.magnitude[i] < a.magnitude[q]) q = i;
    if (q == p) return false;
    // Enough points have to remain above the minimum for a fit: q may be at most n - 21 for a
    // closed box and n - 20 for an added mass. The phase test that follows asks for an inductive
    // end of the curve.
    if (m == TspMethod::ClosedBox ? q >= n - 20 : q > n - 20) return false;
    if (!(a.phase[n - 1] > 0.0f)) return false;
    // Only the upper half of the stretch above the minimum is sampled, at ten points or a few
    // more: n 200 and q 100 give s 150, step 5 and ten samples.
    const int s = q + (n - q) / 2, points = n - s, step = std::max(points / 10, 1);
    struct Point {
        double w, x, y;
    };
    std::vector<Point> pts;
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
    for (int k = 0; k < points; k += step) {
        const int j = s + k;
        const double w = 2.0 * kPi * a.frequency[j];
        double zr = 0, zi = 0;
        MotionalImpedance(r.Re, r.Fs, r.Qt, r.Qms, a.frequency[j], zr, zi);
        const double phi = double(a.phase[j]) * kPi / 180.0;
        // Taking away Re and the motional part leaves the coil's own resistance x and reactance y.
        const double x = a.magnitude[j] * std::cos(phi) - zr, y = a.magnitude[j] * std::sin(phi) - zi;
        pts.push_back({w, x, y});
        s1 += w * w;
        s2 += x;
        s3 += x * x / (w * w);
        s4 += w * y;
        s5 += x * y / w;
    }
    // For Le in series with R2 parallel to L2, y = w * Le + (x / w) * wc with wc = R2 / L2. That
    // is linear in Le and wc, so the sums are its two normal equations; det is zero when the
    // samples can't tell the two unknowns apart.
    const double det = s1 * s3 - s2 * s2;
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
    const double le = std::fabs((s3 * s4 - s2 * s5) / det), wc = std::fabs((s1 * s5 - s2 * s4) / det);
    if (!Positive(wc) || !std::isfinite(le)) return false;
    double xg = 0, gg = 0;
    for (const Point& pt : pts) {
        // With wc known, x = R2 * g, a one-parameter fit solved by xg / gg. At w = wc, g is 0.5.
        const double d = pt.w / wc, g = d * d / (d * d + 1.0);
        xg += pt.x * g;
        gg += g * g;
    }
    if (!(gg > 0.0)) return false;
    // R2 and L2 are kept whatever their sign: a coil that is nearly a pure
    // inductance gives an R2 near zero on either side, and Le is good all the same.
    const double r2 = xg / gg, l2 = r2 / wc;
    if (!std::isfinite(r2) || !std::isfinite(l2)) return false;
    // Written only after the last test, so a refused fit leaves r as it was.
    r.Le = float(le);
    r.R2 = float(r2);
    r.L2 = float(l2);
    return true;
}

// ---------------------------------------------------------------- TspModel

TspModel::TspModel(TspMethod m, const TumoCurve& measured, const TumoCurve* overlay)
    : method_(m), measured_(measured) {
    overlay_.count = 0;
    hasOverlay_ = overlay && Points(*overlay) > 0;
    if (hasOverlay_) overlay_ = *overlay;
    // A peak less than 5 % above the minimum is no usable resonance: 6.2 over 6.0 ohm is 1.03 and
    // counts as bad.
    auto bad = [](const TspPeak& p) { return p.zmin < 0.01f || p.zmax < 0.01f || p.zmax / p.zmin < 1.05f; };
    peak1_ = TspFindPeak(measured_);
    bad_ = bad(peak1_);
    if (hasOverlay_) {
        peak2_ = TspFindPeak(overlay_);
        bad_ = bad_ || bad(peak2_);
    }
}

std::string TspModel::SummaryText() {
    std::string t = "Impedance data:\r\n";
    t += "Z1max =  " + F2(peak1_.zmax) + " ohm\r\n";
    t += "Fso1 = " + F1(peak1_.fs) + " Hz\r\n";
    t += "Z1min = " + F2(peak1_.zmin) + " ohm\r\n";
    t += "\r\n";
    if (!hasOverlay_) return t;
    t += "Overly data:\r\n";
    t += "Z2max =  " + F2(peak2_.zmax) + " ohm\r\n";
    t += "Fso2 = " + F1(peak2_.fs) + " Hz\r\n";
    t += "Z2min = " + F2(peak2_.zmin) + " ohm\r\n";
    if (peak1_.fs == peak2_.fs) bad_ = true;
    if (bad_) return t + "\r\nBad measurement data!\r\n";
    // Relative to the higher of the two peaks: 50 and 40 Hz give 20 %.
    const double shift = std::fabs(double(peak1_.fs) - peak2_.fs) / std::max(peak1_.fs, peak2_.fs) * 100.0;
    t += "\r\nFrequency shift = " + F1(shift) + " %\r\n";
    t += "( optimal shift is 20% to 50%)\r\n";
    if (shift < 5.0) {
        bad_ = true;
        t += "\r\nCan't reliable estimate parameters!\r\nPlease, repeat measurements!";
    }
    return t;
}

TspEstimate TspModel::Calculate(const TspInputs& in) const {
    TspEstimate e;
    if (bad_) {
        e.message = kTspBadData;
        return e;
    }
    const TumoCurve* a = &measured_;
    const TumoCurve* b = nullptr;
    if (hasOverlay_) {
        // A closed box raises the resonance and an added mass lowers it, so the peaks tell which
        // curve is free air and the two may be loaded in either order.
        const bool measuredIsFreeAir =
            method_ == TspMethod::ClosedBox ? peak2_.fs > peak1_.fs : peak2_.fs < peak1_.fs;
        a = measuredIsFreeAir ? &measured_ : &overlay_;
        b = measuredIsFreeAir ? &overlay_ : &measured_;
    }
    const double re = in.re;
    const Resonance ra = ResonanceOf(*a, re);
    // Tested before ok, because a Re above the peak also clears ok and the user would then get the
    // general message instead of this one.
    if (re > ra.zmin) {
        e.message = kTspReTooHigh;
        return e;
    }
    if (!ra.ok) {
        e.message = kTspBadData;
        return e;
    }
    TspResults& r = e.r;
    r.Re = in.re;
    r.Fs = float(ra.fs);
    r.Qt = float(ra.qt);
    r.Qms = float(ra.qms);
    r.Qes = float(ra.qes);
    e.state = kTspElectrical;

    if (b) {
        const Resonance rb = ResonanceOf(*b, re);
        // Diameter in cm to radius in m: 20 cm gives 0.1 m and an area of 0.0314 m^2.
        const double radius = double(in.diameterCm) / 200.0, sd = kPi * radius * radius;
        double vas = 0, cms = 0, mms = 0;
        const double w = 2.0 * kPi * ra.fs;
        bool ok = rb.ok && Positive(sd);
        if (ok && method_ == TspMethod::ClosedBox) {
            const double vb = double(in.third) / 1000.0;
            // A 20 litre box that moves Fs from 40 to 60 Hz and Qes from 0.4 to 0.6 gives 20 x
            // (1.5 x 1.5 - 1) = 25 litres.
            vas = vb * (rb.fs * rb.qes / (ra.fs * ra.qes) - 1.0);
            cms = vas / (kRhoC2 * sd * sd);
            mms = 1.0 / (w * w * cms);
        } else if (ok) {
            // In ideal data the mass raises Qes by the same factor as it lowers Fs, so both forms
            // agree. A k below 1 contradicts that, and the frequencies alone are used: 10 g moving
            // Fs from 50 to 40 Hz gives 10 / 0.5625 = 17.8 g.
            const double madd = double(in.third) / 1000.0, k = rb.qes / ra.qes, ratio = ra.fs / rb.fs;
            mms = madd / (k < 1.0 ? ratio * ratio - 1.0 : ratio * k - 1.0);
            cms = 1.0 / (w * w * mms);
            vas = kRhoC2 * sd * sd * cms;
        }
        ok = ok && Positive(vas) && Positive(cms) && Positive(mms);
        // After a failure eta is 0 and the lines below may yield infinities or NaN; ok is already
        // false, so none of them is stored.
        const double eta = ok ? kRhoOverC * ra.fs * sd * sd / (mms * ra.qes) : 0.0;
        const double lp = 112.1 + 10.0 * std::log10(eta) + 20.0 * std::log10(2.83 / std::sqrt(re));
        const double bl = std::sqrt(2.0 * kPi * eta * kCOverRho * mms * mms * re / (sd * sd));
        // ra.ok guarantees a peak above Re, so this divisor is positive.
        const double rms = bl * bl / (ra.zmax - re);
        ok = ok && Positive(eta) && std::isfinite(lp) && Positive(bl) && Positive(rms);
        if (ok) {
            r.Sd = float(sd);
            r.Vas = float(vas);
            r.Cms = float(cms);
            r.Mms = float(mms);
            r.ETA = float(eta);
            r.Lp = float(lp);
            r.Bl = float(bl);
            r.Rms = float(rms);
            e.state |= kTspMechanical;
        } else {
            e.message = kTspBadData;  // the electrical part stays
        }
    }
    // Runs on the free-air curve even when the mechanical part was refused; a failed fit just
    // leaves its bit clear, with no message.
    if (TspVoiceCoilFit(*a, method_, r)) e.state |= kTspVoiceCoil;
    return e;
}

// Volume or mass and diameter are printed from `in`, so pass the inputs that e was calculated
// with. SI values are scaled for display here and again in CsvText; keep both in step.
std::string TspModel::ResultText(const TspEstimate& e, const TspInputs& in) const {
    if (e.state == 0) return {};
    const TspResults& r = e.r;
    std::string t;
    if (method_ == TspMethod::AddedMass) t += "Thiele-Small parameters:\r\n\r\n";
    t += "Fs  = " + F2(r.Fs) + " Hz\r\n";
    t += "Re  = " + F2(r.Re) + " ohms[dc]\r\n";
    if (e.state & kTspVoiceCoil) {
        t += "Le  = " + F2(double(r.Le) * 1e6) + " uH\r\n";
        t += "L2  = " + F2(double(r.L2) * 1e6) + " uH\r\n";
        t += "R2  = " + F2(r.R2) + " ohms\r\n";
    }
    t += "Qt  = " + F2(r.Qt) + "\r\n";
    t += "Qes = " + F2(r.Qes) + "\r\n";
    t += "Qms = " + F2(r.Qms) + "\r\n";
    if (e.state & kTspMechanical) {
        t += "Mms = " + F2(double(r.Mms) * 1000.0) + " grams\r\n";
        t += "Rms = " + F6(r.Rms) + " kg/s\r\n";
        t += "Cms = " + F6(r.Cms) + " m/N\r\n";
        t += "Vas = " + F2(double(r.Vas) * 1000.0) + " liters\r\n";
        t += "Sd= " + F2(double(r.Sd) * 1e4) + " cm^2\r\n";
        t += "Bl  = " + F6(r.Bl) + " Tm\r\n";
        t += "ETA = " + F2(double(r.ETA) * 100.0) + " %\r\n";
        t += "Lp(2.83V/1m) = " + F2(r.Lp) + " dB\r\n";
        t += "\r\n";
        if (method_ == TspMethod::ClosedBox)
            t += "Closed Box Method:\r\nBox volume = " + F2(in.third) + " liters\r\n";
        else
            t += "Added Mass Method:\r\nAdded mass = " + F2(in.third) + " grams\r\n";
        t += "Diameter= " + F2(double(in.diameterCm) / 200.0 * 2.0 * 100.0) + " cm\r\n";
    } else if (!hasOverlay_) {
        t += "\r\nLoad overlay data,\r\nto calculate all parameters!\r\n";
    }
    return t;
}

std::string TspModel::CsvText(const TspEstimate& e, int decimalSep) const {
    if (e.state == 0) return {};
    const TspResults& r = e.r;
    std::string out;
    auto line = [&](std::string text) {
        CsvLocalizeNumber(text, decimalSep);
        out += text + "\r\n";
    };
    line("Parameter, Value, Dim");
    line("Fs, " + F2(r.Fs) + ", Hz");
    line("Re, " + F2(r.Re) + ", ohms[dc]");
    if (e.state & kTspVoiceCoil) {
        line("Le, " + F2(double(r.Le) * 1e6) + ", uH");
        line("L2, " + F2(double(r.L2) * 1e6) + ", uH");
        line("R2, " + F2(r.R2) + ", ohms");
    }
    line("Qt, " + F2(r.Qt) + ", -");
    line("Qes, " + F2(r.Qes) + ", -");
    line("Qms, " + F2(r.Qms) + (method_ == TspMethod::ClosedBox ? ", - " : ", -"));
    if (e.state & kTspMechanical) {
        line("Mms, " + F2(double(r.Mms) * 1000.0) + ", grams");
        line("Rms, " + F6(r.Rms) + ", kg/s");
        line("Cms, " + F6(r.Cms) + ", m/N");
        line("Vas, " + F2(double(r.Vas) * 1000.0) + ", liters");
        line("Sd, " + F2(double(r.Sd) * 1e4) + ", cm^2");
        line("Bl, " + F6(r.Bl) + ", Tm");
        line("ETA,  " + F2(double(r.ETA) * 100.0) + ", %");
        line("Lp(2.83V/1m), " + F2(r.Lp) + ", dB");
    }
    return out;
}
