/*
 * Produces a target magnitude and phase curve, either by evaluating a filter prototype or by
 * reading numbers from text. Generation takes a logarithmic grid or the caller's frequencies, lays
 * down a flat level and lets ApplyFilter add the filter's gain and phase point by point. Loading
 * parses into local arrays and hands them over after every check has passed. Both paths end in the
 * same frequency, dB and degree arrays, which must stay equal in length.
 */
#include "shell/core/target_fr_curve.h"

#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/files.h"
#include "platform/message_box.h"
#include "shell/core/ir_exchange.h"

const char* const kTargetPrototypeNames[kTargetPrototypeCount] = {
    "01. Butterworth - I order",  "02. Variable Q - II order",   "03. Butterworth - II order",
    "04. Bessel - II order",      "05. Linkwitz - II order",     "06. Butterworth - III order",
    "07. Bessel - III order",     "08. Butterworth - IV order",  "09. Bessel - IV order",
    "10. Linkwitz - IV order",    "11. Butterworth - V order",   "12. Bessel - V order",
    "13. Butterworth - VI order", "14. Bessel- VI order",        "15. Linkwitz - VI order",
};

namespace {

constexpr double kSqrt2 = std::numbers::sqrt2;
// Row by type, in the order of the names above: a1 to a6 of D(s) = 1 + a1 s + a2 s² + …, with the
// constant 1 left out. Row 2 thus reads 1 + 1.414 s + s². Reordering one table without the other
// would pair names with the wrong filters.
constexpr double kCoefficients[kTargetPrototypeCount][6] = {
    {1, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0},  // a1 = 1 / q
    {kSqrt2, 1, 0, 0, 0, 0},
    {1.731, 1, 0, 0, 0, 0},
    {2, 1, 0, 0, 0, 0},
    {2, 2, 1, 0, 0, 0},
    {2.466, 2.433, 1, 0, 0, 0},
    {2.613, 3.414, 2.613, 1, 0, 0},
    {3.201, 4.392, 3.124, 1, 0, 0},
    {2 * kSqrt2, 4, 2 * kSqrt2, 1, 0, 0},
    {3.236, 5.236, 5.236, 3.236, 1, 0},
    {3.936, 6.886, 6.777, 3.811, 1, 0},
    {3.864, 7.464, 9.142, 7.464, 3.864, 1},
    {4.672, 9.92, 12.358, 9.622, 4.495, 1},
    {4, 8, 10, 8, 4, 1},
};

constexpr double kDegPerRad = 57.2958;
constexpr float kFloorDb = -200.0f;

// Real and imaginary parts of D(jW).
void Denominator(const double a[6], double w, double& re, double& im) {
    // With s = jW, even powers fall into the real part and odd ones into the imaginary part, signs
    // alternating. Row 2 at W = 1 gives re = 0 and im = 1.414, a power of 2, so the filter is 3 dB
    // down at its corner.
    const double w2 = w * w;
    re = 1.0 - a[1] * w2 + a[3] * w2 * w2 - a[5] * w2 * w2 * w2;
    im = a[0] * w - a[2] * w2 * w + a[4] * w2 * w2 * w;
}

double PowerDb(double re, double im) { return 10.0 * std::log10(re * re + im * im); }

}  // namespace

// An unknown type leaves all six zero, which makes D equal 1 and the filter flat. For type 1 the Q
// sets the damping: q = 0.5 gives a1 = 2, the same polynomial as row 4.
void TargetPrototypeCoefficients(int type, double q, double a[6]) {
    for (int i = 0; i < 6; ++i) a[i] = 0.0;
    if (type < 0 || type >= kTargetPrototypeCount) return;
    for (int i = 0; i < 6; ++i) a[i] = kCoefficients[type][i];
    if (type == 1) a[0] = 1.0 / q;
}

double TargetAngleDeg(double y, double x) {
    if (x == 0.0) return y > 0.0 ? 90.0 : (y < 0.0 ? -90.0 : 0.0);
    if (y == 0.0) return x > 0.0 ? 0.0 : 180.0;
    // atan alone covers only -90 to 90, so points with negative x are moved by half a turn: y = 1,
    // x = -1 gives -45, then 135.
    double deg = std::atan(y / x) * kDegPerRad;
    if (x < 0.0 && y < 0.0) deg -= 180.0;
    if (x < 0.0 && y > 0.0) deg += 180.0;
    return deg;
}

void CTargetFrCurve::Show(const std::string& text) const {
    // Without a hook of the caller's the message still reaches the user.
    if (m_showMessage)
        m_showMessage(text);
    else
        plat::MessageBox(text, plat::kBoxOk);
}

void CTargetFrCurve::Clear() {
    m_freq.clear();
    m_magDb.clear();
    m_phaseDeg.clear();
}

void CTargetFrCurve::SetLogFrequencies(float low, float high, int n) {
    // The first point is exactly low, and starting the loop at 1 also means a single point never
    // divides by n - 1 = 0.
    m_freq.assign(std::size_t(std::max(n, 0)), low);
    const float decades = std::log10(high / low);
    for (int i = 1; i < n; ++i) m_freq[i] = float(low * std::pow(10.0, i * double(decades) / (n - 1)));
}

bool CTargetFrCurve::MakeFilterCurveFr(const float* frequencies, int n) {
    n = std::max(n, 0);
    m_pointCount = n;
    m_freq.assign(frequencies, frequencies + n);
    m_magDb.assign(std::size_t(n), m_level);
    m_phaseDeg.assign(std::size_t(n), 0.0f);
    // On this failure the arrays already hold the flat level with zero phase.
    if (m_kind < kLowPass || m_kind > kHighPlusLowPass) {
        Show("Error: Bad filter selection");
        return false;
    }
    ApplyFilter();
    return true;
}

bool CTargetFrCurve::MakeFilterCurve(float low, float high) {
    Clear();
    // The negated comparisons also turn away NaN, which a plain "<= 0" would let through.
    if (!(low > 0.0f) || !(high > 0.0f) || !std::isfinite(low) || !std::isfinite(high)) return false;
    const float r = high / low;
    // Wider spans get more points: 20 to 20,000 Hz is a ratio of 1000 and takes 720.
    const int n = r < 10.0f ? 90 : r < 100.0f ? 180 : r < 1000.0f ? 360 : 720;
    SetLogFrequencies(low, high, n);
    // A copy is needed because MakeFilterCurveFr assigns to m_freq, and a vector must not be
    // assigned from a range of its own elements.
    const std::vector<float> grid = m_freq;
    return MakeFilterCurveFr(grid.data(), n);
}

void CTargetFrCurve::ApplyFilter() {
    double a[6];
    TargetPrototypeCoefficients(m_type, m_q, a);
    const double w1 = 2.0 * std::numbers::pi * m_lowFreq;
    const double w2 = 2.0 * std::numbers::pi * m_highFreq;
    // Geometric centre and relative bandwidth: 500 and 1000 Hz give about 707 Hz and 0.707. Only
    // the two band kinds use them.
    const double w0 = std::sqrt(w1 * w2);
    const double bandwidth = (w2 - w1) / w0;
    const bool band = m_kind == kBandPass || m_kind == kHighPlusLowPass;
    // A response that cannot be evaluated (a crossover or Q that is not
    // positive) gives the floor at every point, never NaN or infinity.
    bool usable = true;
    // Each kind is checked only for the edge it uses, so a low-pass ignores a bad lower frequency.
    if (m_kind != kHighPass && !(m_highFreq > 0.0f)) usable = false;
    if (m_kind != kLowPass && !(m_lowFreq > 0.0f)) usable = false;
    if (m_type == 1 && !(m_q > 0.0f)) usable = false;
    if (m_type == 1 && m_kind == kBandPass && !(bandwidth > 0.0)) usable = false;

    for (std::size_t i = 0; i < m_freq.size(); ++i) {
        const double w = 2.0 * std::numbers::pi * m_freq[i];
        double change = 0.0, phase = 0.0, re, im;
        // The variable-Q type forms a single resonance instead of a transformed low-pass. At x = 1
        // both terms cancel to 0 dB and 0 degrees; band-pass takes its Q from the edges, the other
        // kind from m_q.
        if (m_type == 1 && band) {
            const double qq = m_kind == kBandPass ? 1.0 / bandwidth : double(m_q);
            const double x = w / w0;
            const double g = x / qq;
            change = 20.0 * std::log10(g) - 10.0 * std::log10((1.0 - x * x) * (1.0 - x * x) + g * g);
            phase = 90.0 - TargetAngleDeg(g, 1.0 - x * x);
        } else {
            switch (m_kind) {
                case kLowPass:
                    Denominator(a, w / w2, re, im);
                    change = -PowerDb(re, im);
                    phase = TargetAngleDeg(-im, re);
                    break;
                case kHighPass:
                    // Swapping s for 1/s turns the low-pass into a high-pass and conjugates D,
                    // hence im without the minus sign below.
                    Denominator(a, w1 / w, re, im);
                    change = -PowerDb(re, im);
                    phase = TargetAngleDeg(im, re);
                    break;
                case kBandPass:
                    // This maps the centre to W = 0 and the edges to -1 and +1, so the prototype's
                    // corner lands on both edges.
                    Denominator(a, (w / w0 - w0 / w) / bandwidth, re, im);
                    change = -PowerDb(re, im);
                    phase = TargetAngleDeg(-im, re);
                    break;
                default:
                    Denominator(a, w1 / w, re, im);
                    change = -PowerDb(re, im);
                    phase = TargetAngleDeg(im, re);
                    Denominator(a, w / w2, re, im);
                    change -= PowerDb(re, im);
                    phase += TargetAngleDeg(-im, re);
                    // Each section lies within ±180, so one turn is enough to bring the sum back:
                    // 150 + 60 = 210 becomes -150.
                    if (phase > 180.0) phase -= 360.0;
                    if (phase < -180.0) phase += 360.0;
                    break;
            }
        }
        const double mag = m_level + change;
        if (!usable || !(w > 0.0) || !std::isfinite(mag) || !std::isfinite(phase)) {
            m_magDb[i] = kFloorDb;
            m_phaseDeg[i] = 0.0f;
        } else {
            m_magDb[i] = float(mag);
            m_phaseDeg[i] = float(phase);
        }
    }
}

bool CTargetFrCurve::LoadFromStream(std::istream& in, std::string& message) {
    Clear();
    message.clear();
    std::string line;
    int lineNumber = 0;
    std::vector<float> f, m, p;
    while (ReadWholeLine(in, line)) {
        ++lineNumber;
        double v[3];
        const int n = ScanNumberLine(line, v, 3);
        // Skipped lines still count, which keeps the reported line number true to the text.
        if (n < 0) continue;
        if (n < 2) {
            message = "Lexical error in line " + std::to_string(lineNumber) + "!";
            return false;
        }
        f.push_back(float(v[0]));
        m.push_back(float(v[1]));
        p.push_back(n == 3 ? float(v[2]) : 0.0f);
    }
    if (f.size() < 3) {
        message = "At least 3 frequencies must be defined!";
        return false;
    }
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (m[i] > 200.0f || m[i] < -200.0f) {
            message = "Magnitudes out of range(-200dB..200dB)!";
            return false;
        }
        // Equal neighbouring frequencies pass; only a step down is refused.
        if (i > 0 && f[i] < f[i - 1]) {
            message = "Frequencies must be entered in ascending order!";
            return false;
        }
    }
    m_freq = std::move(f);
    m_magDb = std::move(m);
    m_phaseDeg = std::move(p);
    return true;
}

// Any failure leaves the curve empty, since it is cleared first; showMessages affects only whether
// the user is told, and an empty path fails silently.
bool CTargetFrCurve::LoadFromFile(const std::filesystem::path& path, bool showMessages) {
    Clear();
    if (path.empty()) return false;
    std::ifstream in;
    if (plat::IsRegularFile(path)) in.open(path, std::ios::binary);
    std::string message;
    if (!in.is_open()) {
        message = "Can't open: " + path.string() + "!";
    } else if (LoadFromStream(in, message)) {
        return true;
    }
    if (showMessages) Show(message);
    return false;
}
