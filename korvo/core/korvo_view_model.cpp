/*
 * Holds the limits of the graph's level, phase and frequency axes with the plot type and units,
 * and derives the title, cursor read-out, grid lines and legend from them. The constructor loads
 * the members from the settings record. Range and frequency steps write their new value back to
 * that record, while moves of the level top and of the phase axis change the members alone. In a
 * phase plot the level steps work on phaseTop and phaseBottom instead of top and range. Text
 * methods change nothing and take the curve from the caller.
 */
#include "korvo/core/korvo_view_model.h"

#include <algorithm>
#include <cmath>

#include "korvo/core/korvo_exports.h"
#include "korvo/core/korvo_ui_util.h"
#include "platform/numbers.h"
#include "shell/ui/graph_axis.h"

namespace {

constexpr float kLevelLimit = 200.0f;
constexpr float kMinRange = 0.1f;
constexpr float kPhaseLimit = 720.0f;

// Clamping keeps loops and indexes inside the fixed arrays whatever count the curve carries; a
// negative count reads as empty.
int Points(const KorvoData& c) { return std::clamp(c.count, 0, KorvoData::kMaxPoints); }

float MaxMagnitude(const KorvoData& c) {
    const int n = Points(c);
    if (n == 0) return 0.0f;
    return *std::max_element(c.magnDb, c.magnDb + n);
}

}  // namespace

std::string KorvoFrequencyLabel(double hz) {
    // From 999.5 up, rounding would print 1000, so the switch to k starts there: 999.4 gives 999
    // and 999.5 gives 1k.
    if (hz >= 999.5) return std::to_string(static_cast<long>(std::lround(hz / 1000.0))) + "k";
    return std::to_string(static_cast<long>(std::lround(hz)));
}

// The record is kept by pointer and written by later steps, so it must outlive the model. Null is
// allowed and leaves the members at their defaults.
KorvoViewModel::KorvoViewModel(KorvoViewSetup* s) : settings(s) { ReadSettings(); }

void KorvoViewModel::ReadSettings() {
    if (!settings) return;
    plotType = std::clamp(static_cast<int>(settings->plotViewType), 0, 3);
    fMin = settings->frLow;
    fMax = settings->frHigh;
    range = settings->magRange;
    top = settings->magTop;
    splUnits = std::clamp(static_cast<int>(settings->plotSPLunits), 0, 2);
    showThd = settings->showThd;
    showD2 = settings->showD2;
    showD3 = settings->showD3;
    showD4 = settings->showD4;
    showD5 = settings->showD5;
    showD6 = settings->showD6;
}

int KorvoViewModel::Divisions() const { return DbAxisDivisions(range); }

void KorvoViewModel::StepLevelTop(int dir) {
    if (IsPhasePlot()) {
        // The span stays constant while both ends move by a tenth of it, at least 5 degrees: a
        // span of 360 moves by 36. At either limit the window stops against 720 or -720 without
        // shrinking.
        const float span = phaseTop - phaseBottom;
        const float s = std::max(span / 10.0f, 5.0f);
        if (dir <= 0) {
            phaseTop -= s;
            phaseBottom = phaseTop - span;
            if (phaseBottom < -kPhaseLimit) {
                phaseBottom = -kPhaseLimit;
                phaseTop = span - kPhaseLimit;
            }
        } else {
            phaseTop = std::min(phaseTop + s, kPhaseLimit);
            phaseBottom = phaseTop - span;
        }
        return;
    }
    // The step follows the height of one grid division: 0.5 dB moves by 0.1, 2 dB by 1, and 0.8 or
    // 5 dB by the whole division.
    const float d = range / static_cast<float>(Divisions());
    float step = d;
    if (d <= 0.1f) step = 0.05f;
    else if (d <= 0.5f) step = 0.1f;
    else if (d > 1.0f && d < 5.0f) step = 1.0f;
    if (dir <= 0) {
        if (!(top - range > -kLevelLimit)) return;
        // Rounded up to the grain; a thousandth of a grain absorbs float noise,
        // so the 0.05 dB step of the finest ranges always lowers the top.
        const double grain = step == 0.05f ? 0.01 : 0.1;
        // With a top of 10 and a step of 0.05, a grain of 0.1 would round 9.95 back up to 10; the
        // grain of 0.01 keeps 9.95.
        top = static_cast<float>(std::ceil((double(top) - step) / grain - 1e-3) * grain);
    } else {
        if (!(top < kLevelLimit)) return;
        top = KorvoRoundUp(top + step, d);
    }
}

void KorvoViewModel::StepLevelRange(int dir) {
    if (IsPhasePlot()) {
        const float span = dir < 0 ? KorvoSpinTable1Higher(phaseTop - phaseBottom)
                                   : KorvoSpinTable1Lower(phaseTop - phaseBottom);
        // The top stays put, so a change of span moves only the bottom.
        phaseBottom = phaseTop - span;
        return;
    }
    const float next = dir >= 0 ? KorvoSpinTable2Lower(range) : KorvoSpinTable2Higher(range);
    // A refused step leaves both the range and the record untouched. The negated comparisons also
    // refuse a NaN.
    if (dir >= 0 ? !(next >= kMinRange) : !(next <= kLevelLimit)) return;
    range = next;
    if (settings) settings->magRange = range;
}

void KorvoViewModel::StepFreqLow(int dir) {
    float next;
    if (dir > 0) {
        next = KorvoSpinTable4Lower(fMin);
    } else {
        next = KorvoSpinTable4Higher(fMin);
        // Raising the low limit must leave at least one octave: with fMax at 200, anything above
        // 100 is refused. Lowering only widens the axis and needs no such test.
        if (next > fMax / 2) return;
    }
    fMin = next;
    if (settings) settings->frLow = fMin;
}

void KorvoViewModel::StepFreqHigh(int dir) {
    float next;
    if (dir > 0) {
        next = KorvoSpinTable4Lower(fMax);
        // Mirrors the octave rule of StepFreqLow: with fMin at 20, the high limit cannot drop
        // below 40.
        if (next < 2 * fMin) return;
    } else {
        next = KorvoSpinTable4Higher(fMax);
    }
    fMax = next;
    if (settings) settings->frHigh = fMax;
}

// A phase plot is reset to ±180 here, but for magnitudes the new top is only returned; the caller
// has to store it.
float KorvoViewModel::FitTop(const KorvoData& current) {
    if (IsPhasePlot()) {
        phaseTop = 180;
        phaseBottom = -180;
        return 180;
    }
    const float m = current.IsEmpty() ? 0.0f : MaxMagnitude(current) + KorvoSplOffset(current, splUnits);
    return KorvoRoundUp(m, range / static_cast<float>(Divisions()));
}

std::string KorvoViewModel::Title(const KorvoData& c) const {
    std::string unit;
    if (c.micMode == 2) unit = KorvoSplUnitText(c, splUnits);
    else unit = c.channels == 1 ? "dBV" : "dB V/V";
    if (c.smoothing != 0) unit += " (smoothed  1/" + std::to_string(c.smoothing) + " oct)";
    const bool twoChannels = c.channels != 1;
    if (IsPhasePlot()) return twoChannels ? "FR phase (\u00B0)" : "Phase (\u00B0)";
    return (twoChannels ? "FR magnitude " : "Magnitude ") + unit;
}

std::vector<std::string> KorvoViewModel::ReadOut(const KorvoData& c) const {
    const int n = Points(c);
    if (n == 0) return {};
    // A cursor beyond the curve's end reads the last point.
    const int i = std::clamp(c.cursor, 0, n - 1);
    const std::string f = "f:" + KorvoFormatFixed(c.freq[i], 7, 1) + " Hz";
    const double magn = double(c.magnDb[i]) + KorvoSplOffset(c, splUnits);
    const std::string ph = plat::FormatFixed(c.phaseDeg[i], 1);
    switch (plotType) {
        case 1: return {f + ", Ph:" + ph + " deg"};
        case 2: return {f + ", Magn:" + plat::FormatFixed(magn, 2) + " dB, Ph:" + ph + " deg"};
        case 3: break;
        default: return {f + ", Magn:" + plat::FormatFixed(magn, 2) + " dB"};
    }
    std::string first = f + ", Magn: " + plat::FormatFixed(magn, 2) + " dB";
    // Distortion relative to the magnitude (the offset cancels).
    auto rel = [&](const float* db) { return plat::FormatFixed(double(db[i]) - c.magnDb[i], 2); };
    // Distortion data can be shorter than the curve, so THD is left out where the cursor lies past
    // distCount.
    if (showThd && i < std::min(c.distCount, n)) first += ", THD:" + rel(c.thdDb) + "  dB";
    std::string second;
    const struct {
        int show;
        std::int32_t count;
        const float* db;
        const char* name;
    } harmonics[] = {{showD2, c.distCount, c.d2Db, "D2:"}, {showD3, c.d3Count, c.d3Db, "D3:"},
                     {showD4, c.d4Count, c.d4Db, "D4:"},   {showD5, c.d5Count, c.d5Db, "D5:"},
                     {showD6, c.d6Count, c.d6Db, "D6:"}};
    for (const auto& h : harmonics) {
        // Each harmonic is checked against its own count, so at high frequencies some can drop out
        // of the line while others stay.
        if (!h.show || !(std::min<int>(h.count, n) > i)) continue;
        if (!second.empty()) second += ", ";
        second += h.name + rel(h.db);
    }
    if (second.empty()) return {first};
    return {first, second + " dB"};
}

std::vector<KorvoViewModel::FreqLine> KorvoViewModel::FrequencyLines(int plotWidth) const {
    std::vector<FreqLine> lines;
    if (!(fMin > 0.0f) || !(fMax > fMin) || !std::isfinite(fMax)) return lines;
    // The lower limit's line is drawn, the upper limit's is not; a relative
    // tolerance keeps float rounding of the limits from deciding.
    constexpr double tol = 1e-4;
    const double lo = double(fMin) * (1 - tol), hi = double(fMax) * (1 - tol);
    const bool fine = fMin >= 1.0f && fMax / fMin <= 20000.0f && plotWidth >= 300;
    // Starts at the decade containing the lower limit and skips lines outside. For 20 to 20000 it
    // begins at 10, draws 20 to 90, and ends with 10000.
    for (int k = static_cast<int>(std::floor(std::log10(lo))); std::pow(10.0, k) < hi; ++k) {
        const double decade = std::pow(10.0, k);
        for (int m = 1; m <= 9; ++m) {
            const double f = m * decade;
            if (f < lo || f >= hi) continue;
            const bool labelled = m == 1 || (fine && (m == 2 || m == 5));
            lines.push_back({static_cast<float>(f), m == 1, labelled ? KorvoFrequencyLabel(f) : std::string()});
        }
    }
    return lines;
}

std::string KorvoViewModel::LevelLabel(float value) const { return KorvoFormatFixed(value, 6, range < 1.0f ? 2 : 1); }

// The top grows by 90 degrees per division, so at 90 degrees each the bottom is the same for 7, 8
// or 9: 450 - 630 = -180.
float KorvoViewModel::RightPhaseTop() const {
    switch (Divisions()) {
        case 7: return 450;
        case 8: return 540;
        case 9: return 630;
        default: return 720;
    }
}

std::vector<KorvoViewModel::LegendEntry> KorvoViewModel::Legend(const KorvoData& c) const {
    std::vector<LegendEntry> entries{{"Magn", kKorvoPenPlot1}};
    const struct {
        int show;
        std::int32_t count;
        const char* label;
    } harmonics[] = {{showD2, c.distCount, "D2"}, {showD3, c.d3Count, "D3"}, {showD4, c.d4Count, "D4"},
                     {showD5, c.d5Count, "D5"},   {showD6, c.d6Count, "D6+"}};
    int pen = kKorvoPenPlot1 + 1;
    for (const auto& h : harmonics) {
        if (h.show && h.count != 0) entries.push_back({h.label, pen});
        // The pen advances even for a skipped harmonic, so D4 keeps its pen when D2 or D3 is
        // hidden.
        ++pen;
    }
    if (showThd && c.distCount != 0) entries.push_back({"THD", kKorvoPenOverlay1 + 7});
    return entries;
}
