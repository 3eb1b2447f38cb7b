/*
 * Holds the graph's rules as plain calculations without a window: range steps and their limits,
 * axis lines, labels and the plot rectangle. The range functions change the ranges they are given
 * and return false, leaving them untouched, when a step would break a limit. The view repaints
 * only on true, and Draw takes its lines and texts from the other functions.
 */
#include "tumo/tumo_view_model.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace {

// The step of a range of r ohms.
double RangeStep(double r) {
    const struct {
        double below, step;
    } steps[] = {{10, 1}, {20, 2}, {50, 5}, {100, 10}, {500, 50}, {1000, 100}, {5000, 500}, {10000, 1000}, {50000, 5000}};
    // The first bound greater than r wins, so a span of exactly 10 steps by 2, not 1, and one of
    // 100 steps by 50.
    for (const auto& s : steps)
        if (r < s.below) return s.step;
    return 10000;
}

// One step of a value up (d < 0) or down from `value`, with `range` choosing the step.
double Stepped(double value, double range, bool up) {
    // Small ranges move by half an ohm, cut down to tenths: 3.0 goes up to 3.5. From 5 on the
    // result is a whole number: 12.5 in a range of 12 goes up to floor(14.5) = 14.
    if (range < 5) return std::floor((value + (up ? 0.5 : -0.5)) * 10.0) / 10.0;
    return std::floor(value + (up ? RangeStep(range) : -RangeStep(range)));
}

std::string Padded(std::string s, std::size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

}  // namespace

TumoViewRanges TumoViewRangesInitial(const TumoGraphRange& g) {
    TumoViewRanges r;
    r.frLow = g.frLow;
    r.frHigh = g.frHigh;
    r.top = g.magTop;
    r.bottom = g.magBottom;
    r.showPhase = g.showPhase != 0;
    return r;
}

bool TumoRangeTop(TumoViewRanges& r, int d) {
    if (d == 0) return false;
    const double v = Stepped(r.top, double(r.top) - r.bottom, d < 0);
    // The top may not pass 1e6 or come closer than 0.1 to the bottom, which keeps the span
    // positive.
    if (d < 0 ? v > 1e6 : v < double(r.bottom) + 0.1) return false;
    r.top = float(v);
    return true;
}

bool TumoRangeBottom(TumoViewRanges& r, int d) {
    if (d == 0) return false;
    // The step depends on the bottom value itself, not on the span: a bottom of 0 rises to 0.5,
    // one of 20 to 25.
    const double v = Stepped(r.bottom, r.bottom, d > 0);
    if (d < 0 ? v < 0.0 : v > double(r.top) - 0.1) return false;
    r.bottom = float(v);
    return true;
}

bool TumoRangeLowFreq(TumoViewRanges& r, int d) {
    if (d <= 0) {
        const float v = TumoRangeSpinHigher(r.frLow);
        // The low limit stays at or below half the high one, so at least an octave remains
        // visible; TumoRangeHighFreq keeps the same rule from its side.
        if (v > r.frHigh / 2) return false;
        r.frLow = v;
        return true;
    }
    r.frLow = TumoRangeSpinLower(r.frLow);
    return true;
}

bool TumoRangeHighFreq(TumoViewRanges& r, int d) {
    if (d <= 0) {
        r.frHigh = TumoRangeSpinHigher(r.frHigh);
        return true;
    }
    const float v = TumoRangeSpinLower(r.frHigh);
    if (v < 2 * r.frLow) return false;
    r.frHigh = v;
    return true;
}

void TumoFitRange(TumoViewRanges& r, const TumoCurve& c) {
    // With the phase shown the peak gets 20 percent more room: 50 ohms gives 60 and a top of 61,
    // against 51 without it.
    const double top = std::min(double(c.MaxMagnitude()) * (r.showPhase ? 1.2 : 1.0), 1e6);
    r.top = float(std::floor(top) + 1.0);
    const double low = std::floor(double(c.MinMagnitude()));
    // Fitting only lowers the bottom and never raises it: a minimum of 6.7 turns a bottom of 10
    // into 6 but leaves 0 alone.
    if (low < r.bottom) r.bottom = float(low);
}

TumoFontSize TumoFontSizeFor(int width, int height) {
    // One short side is enough for Small, while Large needs both sides; 600 x 400 is Medium.
    if (width < 500 || height < 350) return TumoFontSize::Small;
    if (width >= 800 && height >= 500) return TumoFontSize::Large;
    return TumoFontSize::Medium;
}

std::string TumoMagnitudeLabel(float value, const TumoViewRanges& r) {
    // Spans up to 5 ohms show two decimals, because neighbouring grid lines are then at most 0.5
    // apart.
    return Padded(plat::FormatFixed(value, double(r.top) - r.bottom <= 5.0 ? 2 : 1), 7);
}

std::string TumoFrequencyLabel(double hz) {
    if (hz >= 1000.0) return std::to_string(std::lround(hz / 1000.0)) + "k";
    return std::to_string(std::lround(hz));
}

std::vector<TumoAxisLine> TumoFrequencyLines(const TumoViewRanges& r, int plotWidth) {
    std::vector<TumoAxisLine> lines;
    // Written as negated comparisons so that NaN limits also give no lines.
    if (!(r.frLow > 0.0f) || !(r.frHigh > r.frLow)) return lines;
    const double lo = std::log10(double(r.frLow)), hi = std::log10(double(r.frHigh));
    const bool subLabels = r.frLow >= 1.0f && r.frHigh / r.frLow <= 20000.0f && plotWidth >= 300;
    // Starts at the decade at or below the low limit. From 15 Hz the 10 Hz line is left out, but
    // its sub-lines from 20 to 90 are still found.
    for (int decade = int(std::floor(lo)); decade <= hi; ++decade) {
        const double value = std::pow(10.0, decade);
        if (decade >= lo) lines.push_back({double(decade), true, TumoFrequencyLabel(value)});
        for (int k = 2; k <= 9; ++k) {
            const double x = decade + std::log10(double(k));
            if (x < lo || x > hi) continue;
            const bool labelled = subLabels && (k == 2 || k == 5);
            lines.push_back({x, false, labelled ? TumoFrequencyLabel(k * value) : std::string()});
        }
    }
    return lines;
}

double TumoPhaseWorldY(double degrees, const TumoViewRanges& r) {
    // The plot's height covers 450 degrees, from -360 at the bottom to +90 at the top: with 0 to
    // 50 ohms, 0 degrees lies at 360 / 450 * 50 = 40.
    return double(r.bottom) + (degrees + 360.0) / 450.0 * (double(r.top) - r.bottom);
}

std::string TumoCursorText(const TumoCurve& c, bool showPhase) {
    double f = 0, m = 0, p = 0;
    const int n = std::clamp(c.count, 0, kTumoCurvePoints);
    if (n > 0) {
        const int i = std::clamp(c.cursor, 0, n - 1);
        f = c.frequency[i];
        m = c.magnitude[i];
        p = c.phase[i];
    }
    std::string text = "Cursor: " + plat::FormatFixed(f, 2) + " Hz, " + plat::FormatFixed(m, 2) + " Ohm";
    if (showPhase) text += ", " + plat::FormatFixed(p, 1) + " deg";
    return text;
}

std::string TumoAverageText(int avgType, int count) {
    return avgType == 2 ? "Avg:Exp" : "Avg:" + std::to_string(count);
}

std::string TumoViewParCheck(float maximum, float minimum) {
    // An empty result means the pair is accepted. The negated test also refuses NaN.
    if (!(double(maximum) > double(minimum) + 0.1)) return "Max value must be greater than min value!";
    return {};
}

TumoPlotRect TumoPlotLayout(int w, int h, int textW, int textH) {
    // The side margins fit the sample text plus a sixteenth. For 800 x 530 with text of 60 x 13
    // the plot runs from 63 to 737 and from 39 to 491. The max calls keep right and bottom a pixel
    // past left and top in tiny windows.
    const int m = textW / 16 + textW;
    return {m, 3 * textH, std::max(m + 1, w - m), std::max(3 * textH + 1, h - 3 * textH)};
}
