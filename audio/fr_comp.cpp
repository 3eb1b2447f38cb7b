/*
 * Turns a text list of frequency/dB pairs into a smooth correction curve and applies it to FFT
 * bins, measured curves and plot points. Loading fills the raw knots only; the first query that
 * needs values builds a second knot list without repeated frequencies, plus its second
 * derivatives, and later queries reuse them until the next Clear. Eval relies on that preparation,
 * so each caller checks for knots and runs PrepareSpline first. The free functions at the end do
 * the numerical work on plain arrays. The useComp switch is not consulted here, so callers must
 * test it themselves.
 */
#include "audio/fr_comp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/files.h"
CFrCompCurve theFrComp;

namespace {

// The error text in LoadMic spells this number out, so change both together.
constexpr int kMinKnots = 5;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }
bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// A number at p in the C locale (a leading '+' allowed, as in "%lg"); false
// when there is none or it is not a finite float.
bool ReadNumber(const char* p, const char* end, float& out) {
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    if (p < end && *p == '+') ++p;
    double v = 0.0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc() || r.ptr == p) return false;
    out = float(v);
    // from_chars also parses "inf" and "nan"; a single such knot would spread through the whole
    // spline.
    return std::isfinite(out);
}

void SetMessage(std::string* message, std::string text) {
    if (message) *message = std::move(text);
}

}  // namespace

// useComp and the plot points are left as they were.
void CFrCompCurve::Clear() {
    fileName.clear();
    x.clear();
    y.clear();
    y2.clear();
    sx_.clear();
    sy_.clear();
    cursor = 0;
    splineReady = 0;
}

int CFrCompCurve::LoadMic(const std::filesystem::path& path, std::string* message) {
    Clear();
    if (path.empty()) return 0;
    std::ifstream in;
    if (plat::IsRegularFile(path)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        SetMessage(message, "Can't open: " + path.string() + "!");
        return 0;
    }
    // Knots collect in locals and move to the members only after the last check, so a failure
    // midway leaves the curve empty.
    std::vector<float> fx, fy;
    std::string line;
    int number = 0;
    // Whole lines: a long line is one line, never pieces that parse apart.
    while (std::getline(in, line)) {
        ++number;
        const char* p = line.data();
        const char* end = p + line.size();
        while (p < end && IsSeparator(*p)) ++p;
        // Lines that start with anything but a digit or a dot count as text and are skipped,
        // including one with a signed frequency such as "-20 3".
        if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) continue;
        float f = 0.0f, dB = 0.0f;
        // ReadNumber does not advance p; the loops below do. "1000, -2.5 note" gives 1000 and -2.5
        // and ignores the rest, while "20Hz 3" fails because "Hz" stands where the dB value is
        // expected.
        bool ok = ReadNumber(p, end, f);
        while (p < end && IsNumberChar(*p)) ++p;
        while (p < end && IsSeparator(*p)) ++p;
        ok = ok && ReadNumber(p, end, dB);
        if (!ok) {
            SetMessage(message, "Lexical error in line " + std::to_string(number) + "!");
            return 0;
        }
        fx.push_back(f);
        fy.push_back(dB);
    }
    if (int(fx.size()) < kMinKnots) {
        SetMessage(message, "At least 5 frequencies must be defined!");
        return 0;
    }
    for (std::size_t i = 1; i < fx.size(); ++i) {
        if (fx[i - 1] > fx[i]) {
            SetMessage(message, "Frequencies must be entered in ascending order!");
            return 0;
        }
    }
    x = std::move(fx);
    y = std::move(fy);
    fileName = path.string();
    return 1;
}

void CFrCompCurve::PrepareSpline() {
    // Code that changes x or y directly must also reset splineReady, or the old spline stays in
    // use.
    if (splineReady || x.empty()) return;
    sx_.clear();
    sy_.clear();
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Knots 100/1, 200/3, 200/5 become 100/1, 200/5.
        if (!sx_.empty() && sx_.back() == x[i]) {
            sy_.back() = y[i];  // the later knot of equal frequency holds
            continue;
        }
        sx_.push_back(x[i]);
        sy_.push_back(y[i]);
    }
    y2.assign(sx_.size(), 0.0f);
    // 1e31 lies above the 0.99e30 threshold and so selects natural ends.
    FrCompSplineSetup(sx_.data(), sy_.data(), int(sx_.size()), 1e31f, 1e31f, y2.data());
    splineReady = 1;
}

float CFrCompCurve::Eval(float f) {
    if (f < sx_.front()) return sy_.front();
    if (f > sx_.back()) return sy_.back();
    return FrCompSplineEval(int(sx_.size()), sy_.data(), sx_.data(), y2.data(), f);
}

float CFrCompCurve::DbAt(float f) {
    if (x.empty()) return 0.0f;
    PrepareSpline();
    return Eval(f);
}

void CFrCompCurve::MakeBinGains(float* table, int fftSize, float sampleRate) {
    if (fftSize < 4) return;
    const int half = fftSize / 2;
    if (x.empty()) {
        std::fill(table, table + half, 0.0f);
        return;
    }
    PrepareSpline();
    table[0] = table[half - 1] = 0.0f;
    // With fftSize 8 at 48000 Hz, bins 1 and 2 are evaluated at 6000 and 12000 Hz.
    for (int i = 1; i < half - 1; ++i) table[i] = Eval(float(i) * sampleRate / float(fftSize));
}

void CFrCompCurve::MakeBinDb(float* values, int fftSize, float sampleRate) {
    if (x.empty() || fftSize < 4) return;
    PrepareSpline();
    const int half = fftSize / 2;
    values[0] = values[half - 1] = 0.0f;
    // Works in place, so a second call on the same values subtracts the compensation twice.
    for (int i = 1; i < half - 1; ++i) values[i] -= Eval(float(i) * sampleRate / float(fftSize));
}

void CFrCompCurve::SubtractFromCurve(const float* freqs, float* values, int count) {
    if (x.empty()) return;
    PrepareSpline();
    // A NaN fails both comparisons and stays untouched.
    for (int i = 0; i < count; ++i)
        if (values[i] > -200.0f && values[i] < 200.0f) values[i] -= Eval(freqs[i]);
}

void CFrCompCurve::MakePlotPoints(int m) {
    if (x.empty() || fileName.empty() || m < 1) return;
    PrepareSpline();
    plotX.assign(std::size_t(m), 0.0f);
    plotY.assign(std::size_t(m), 0.0f);
    FrCompLogFrequencies(m, plotX.data(), x.front(), x.back());
    // Eval clamps, so a last frequency rounded slightly past the final knot still gets the end
    // value.
    for (int i = 0; i < m; ++i) plotY[i] = Eval(plotX[i]);
}

void CFrCompCurve::CursorRight(int step) {
    if (x.empty()) return;
    cursor = std::min(cursor + step, int(x.size()) - 1);
}

void CFrCompCurve::CursorLeft(int step) {
    if (x.empty()) return;
    cursor = std::max(cursor - step, 0);
}

int CFrCompCurve::CursorToFrequency(float f) {
    if (x.empty()) return -1;
    if (x.front() > f) return cursor = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] >= f) return cursor = int(i);
    return -1;
}

// Solves the tridiagonal spline equations in two sweeps. The forward sweep stores elimination
// factors in y2 and right-hand sides in u; the backward sweep overwrites y2 with the second
// derivatives.
void FrCompSplineSetup(const float* x, const float* y, int n, float slopeStart, float slopeEnd, float* y2) {
    if (n < 1) return;
    std::vector<float> u(std::size_t(n), 0.0f);
    // Knots of equal frequency (allowed by the reader) get no curvature of
    // their own instead of a division by zero.
    auto slope = [&](int a, int b) { return x[b] > x[a] ? (y[b] - y[a]) / (x[b] - x[a]) : 0.0f; };
    if (slopeStart > 0.99e30f || n < 2) {
        y2[0] = u[0] = 0.0f;
    } else {
        y2[0] = -0.5f;
        u[0] = x[1] > x[0] ? (3.0f / (x[1] - x[0])) * (slope(0, 1) - slopeStart) : 0.0f;
    }
    for (int i = 1; i < n - 1; ++i) {
        const float span = x[i + 1] - x[i - 1];
        if (!(span > 0.0f)) {
            y2[i] = u[i] = 0.0f;
            continue;
        }
        // For x = 0, 1, 2 and y = 0, 1, 0 with natural ends, sig is 0.5, p is 2, y2[1] becomes
        // -0.25 and u[1] becomes -3; the backward sweep then leaves y2 = 0, -3, 0.
        const float sig = (x[i] - x[i - 1]) / span;
        const float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        u[i] = slope(i, i + 1) - slope(i - 1, i);
        u[i] = (6.0f * u[i] / span - sig * u[i - 1]) / p;
    }
    float qn = 0.0f, un = 0.0f;
    // With qn and un left at zero, the last second derivative comes out as 0, the natural end.
    if (!(slopeEnd > 0.99e30f) && n >= 2 && x[n - 1] > x[n - 2]) {
        qn = 0.5f;
        un = (3.0f / (x[n - 1] - x[n - 2])) * (slopeEnd - slope(n - 2, n - 1));
    }
    y2[n - 1] = n >= 2 ? (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0f) : 0.0f;
    for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

// Takes y before x, the reverse of FrCompSplineSetup; both are float pointers, so the compiler
// won't catch a swap.
float FrCompSplineEval(int n, const float* y, const float* x, const float* y2, float f) {
    if (n < 2) return n == 1 ? y[0] : 0.0f;
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (hi + lo) / 2;
        // Equality moves lo up, keeping x[lo] <= f for any f within the knots.
        if (x[mid] > f)
            hi = mid;
        else
            lo = mid;
    }
    const float h = x[hi] - x[lo];
    if (!(h > 0.0f)) return y[lo];
    const float a = (x[hi] - f) / h, b = (f - x[lo]) / h;
    return a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0f;
}

void FrCompLogFrequencies(int m, float* out, float f1, float f2) {
    if (m < 1) return;
    out[0] = f1;
    // From 20 to 20000 with m = 4 the step is 1, giving 20, 200, 2000, 20000; a single point skips
    // the division by m - 1.
    const double step = m > 1 ? std::log10(double(f2) / f1) / (m - 1) : 0.0;
    for (int i = 1; i < m; ++i) out[i] = float(f1 * std::pow(10.0, step * i));
}
