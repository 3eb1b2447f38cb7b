/*
 * Turns the displacement record and the view settings into what the graph shows, and converts the
 * dialog's values to and from the stored setup. Rescale copies the settings and derives the axis
 * limits and flags; Curves, RightAxis and the other queries use that state, so it must be current
 * before they are called. The record is passed into each query and is not kept. FitToData is the
 * one method that writes back to the settings.
 */
#include "korvo/measure/displace_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "korvo/core/korvo_ui_util.h"
#include "korvo/measure/korvo_graph_rules.h"
#include "korvo/measure/voltage_plan.h"

namespace {

// The format must take exactly one double. Text longer than 63 characters is cut, still with its
// terminating zero.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The format of a value by its size; a value on a boundary takes the lower
// range's format. The thresholds are floats, as the values are.
const char* ByDecade(float v, const char* const (&formats)[5]) {
    // For example 0.05 fails the first two tests, passes the third and takes formats[2], so a
    // cursor voltage reads 0.0500. Zero, negative values and NaN fail them all and take the last
    // format.
    if (v > 1.0f) return formats[0];
    if (v > 0.1f) return formats[1];
    if (v > 0.01f) return formats[2];
    if (v > 0.001f) return formats[3];
    return formats[4];
}

const char* ByOne(float v, const char* above, const char* below) { return v > 1.0f ? above : below; }

// NaN and infinities are refused as well as zero and negatives, so the logarithm of an accepted
// value is finite.
bool PositiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

// Counterpart of DisplaceValuesStore. A field added to one has to be added to the other, or an
// edit is lost or a stale value is stored.
DisplaceDlgValues DisplaceValuesFrom(const DisplaceSetup& s) {
    DisplaceDlgValues v{};
    v.respCh = s.DisplacementResponseChannel;
    v.rateIndex = KorvoRateIndex(s.DisplacementSamplerate);
    v.sensor = s.DisplacementDoMeasure;
    v.logSteps = s.DisplacementUseVoltageStep;
    v.numSteps = s.DisplacementNumVoltageSteps;
    v.imd = s.DisplacementMeasureIMD;
    v.sensitivity = s.DisplacementLaserDistSensitivity;
    v.start = s.DisplacementVoltageStart;
    v.stop = s.DisplacementVoltageStop;
    v.thdBreak = s.DisplacementTHDbreak;
    v.f1 = s.DisplacementF1;
    // The setup holds seconds and the dialog milliseconds: 0.5 s is shown as 500.
    v.intgMs = s.DisplacementIntgTime * 1000.0f;
    v.transMs = s.DisplacementTransitTime * 1000.0f;
    return v;
}

void DisplaceValuesStore(const DisplaceDlgValues& v, DisplaceSetup& s) {
    s.DisplacementResponseChannel = v.respCh;
    s.DisplacementSamplerate = KorvoRateOfIndex(v.rateIndex);
    s.DisplacementDoMeasure = v.sensor;
    s.DisplacementUseVoltageStep = v.logSteps;
    s.DisplacementNumVoltageSteps = v.numSteps;
    s.DisplacementMeasureIMD = v.imd;
    s.DisplacementLaserDistSensitivity = v.sensitivity;
    s.DisplacementVoltageStart = v.start;
    s.DisplacementVoltageStop = v.stop;
    s.DisplacementTHDbreak = v.thdBreak;
    s.DisplacementF1 = v.f1;
    s.DisplacementIntgTime = v.intgMs / 1000.0f;
    s.DisplacementTransitTime = v.transMs / 1000.0f;
}

float DisplaceCrest(bool imd) { return imd ? kKorvoCrest41 : kKorvoCrestSine; }

void DisplacePrepareEmpty(const DisplaceDlgValues& v, DisplaceKorvoData& d) {
    // The flags and f1 of a record with steps describe how it was measured; overwriting them would
    // show or hide curves against its data.
    if (d.count != 0) return;
    d.freq1 = v.f1;
    d.displacementMeasured = v.sensor;
    d.imdMeasured = v.imd;
    d.cursor = 0;
}

DisplaceGraphModel::DisplaceGraphModel(DisplaceViewSetup* settings) : settings_(settings) { Rescale(); }

void DisplaceGraphModel::Rescale() {
    // Without a settings pointer the private copy stays as it is, and the limits are derived from
    // that.
    if (settings_) v_ = *settings_;
    xmin = v_.DisplacementVoltLow;
    xmax = v_.DisplacementVoltHigh;
    y1min = 0.0;
    y1max = v_.DisplacementDistTop;
    y2min = 0.0;
    y2max = v_.DisplacementDisplTop;
    logX = v_.DisplacementLogXaxis != 0;
    logY = v_.DisplacementLogYaxis != 0;
    decades = std::clamp(static_cast<int>(v_.DisplacementNumDecadesYaxis), 1, 7);
    // Written as a negation so that NaN is caught too; a log axis cannot begin at zero.
    if (logX && !(xmin > 0.0)) xmin = 0.001;
    if (logY) {
        // Both y axes span the same number of decades, so their decade lines fall on the same
        // rows. A nice top of 20 with 3 decades gives a bottom of 20 / 1000 = 0.02.
        const double span = std::pow(10.0, decades);
        y1max = KorvoNiceValue(v_.DisplacementDistTop);
        y1min = y1max / span;
        y2max = KorvoNiceValue(v_.DisplacementDisplTop);
        y2min = y2max / span;
    }
}

bool DisplaceGraphModel::FitToData(const DisplaceKorvoData& d) {
    Rescale();
    // The count is limited before it serves as an index, as in Curves and ReadOut.
    const int n = std::clamp(static_cast<int>(d.count), 0, kKorvoSubPoints);
    if (n == 0) return false;
    // Only the two ends are looked at, so the steps are taken to be in ascending order of voltage.
    const float first = d.voltage[0], last = d.voltage[n - 1];
    if (!PositiveFinite(first) || !PositiveFinite(last) || !(first < last)) return false;
    // With an axis of 0.1 to 10 V, a record from 0.5 to 5 V changes nothing. One from 0.05 to 5 V
    // makes the axis 0.05 to 5 V: both ends move, even the one that already had room.
    if (!(first < xmin || last > xmax)) return false;
    xmin = first;
    xmax = last;
    if (settings_) {
        settings_->DisplacementVoltLow = first;
        settings_->DisplacementVoltHigh = last;
    }
    // The private copy has to follow, or without a settings pointer the next Rescale would bring
    // back the old limits.
    v_.DisplacementVoltLow = first;
    v_.DisplacementVoltHigh = last;
    return true;
}

// The switches and pen numbers must agree with those in Curves, or a row would name the wrong
// line.
std::vector<DisplaceGraphModel::LegendRow> DisplaceGraphModel::Legend(const DisplaceKorvoData& d) const {
    std::vector<LegendRow> rows{{"THD", 1}};
    if (v_.DisplacementShowD2D3) {
        if (d.d2Count > 0) rows.push_back({"D2", 2});
        if (d.d3Count > 0) rows.push_back({"D3", 3});
    }
    if (d.imdMeasured) {
        rows.push_back({"MD2", 4});
        rows.push_back({"MD3", 5});
    }
    if (d.displacementMeasured) rows.push_back({"Dx", 6});
    return rows;
}

std::vector<DisplaceGraphModel::Curve> DisplaceGraphModel::Curves(const DisplaceKorvoData& d) const {
    std::vector<Curve> curves;
    const int n = std::clamp(static_cast<int>(d.count), 0, kKorvoSubPoints);
    if (n == 0) return curves;
    auto add = [&](int pen, bool right, const float* values, int count) {
        Curve c{pen, right, {}};
        // D2 and D3 have counts of their own that may be shorter than the record, so their curves
        // can end early; a count beyond the steps is cut to n.
        for (int i = 0; i < std::clamp(count, 0, n); ++i) {
            const double x = d.voltage[i], y = values[i];
            // A skipped point leaves no gap: the line runs straight from the point before it to
            // the one after.
            if (logX ? !PositiveFinite(x) : !std::isfinite(x)) continue;
            if (logY ? !PositiveFinite(y) : !std::isfinite(y)) continue;
            // On a log axis 100 becomes 2 and 0.1 becomes -1; the mapper that draws the points
            // must be given limits in the same units.
            c.points.emplace_back(logX ? std::log10(x) : x, logY ? std::log10(y) : y);
        }
        curves.push_back(std::move(c));
    };
    add(1, false, d.thdPct, n);
    if (v_.DisplacementShowD2D3) {
        add(2, false, d.d2Pct, d.d2Count);
        add(3, false, d.d3Pct, d.d3Count);
    }
    if (d.imdMeasured) {
        add(4, false, d.md2Pct, n);
        add(5, false, d.md3Pct, n);
    }
    if (d.displacementMeasured) add(6, true, d.displacementMm, n);
    return curves;
}

std::vector<std::string> DisplaceGraphModel::ReadOut(const DisplaceKorvoData& d) const {
    const int n = std::clamp(static_cast<int>(d.count), 0, kKorvoSubPoints);
    if (n == 0) return {"", ""};
    // A cursor outside the steps is read as the nearest end; the record itself is not changed.
    const int k = std::clamp(static_cast<int>(d.cursor), 0, n - 1);
    static const char* const kVolts[5] = {"Crsr:%.2fV", "Crsr:%.3fV", "Crsr:%.4fV", "Crsr:%.5fV", "Crsr:%fV"};
    static const char* const kThd[5] = {", THD:%.2f%%", ", THD:%.3f%%", ", THD:%.4f%%", ", THD:%.5f%%",
                                        ", THD:%f%%"};
    const float v = d.voltage[k], thd = d.thdPct[k];
    // Zero has its own text, as ByDecade would print it with six decimals. 0.5 V reads
    // "Crsr:0.500V".
    std::string line1 = v == 0.0f ? std::string("Crsr:0.0V") : Format(ByDecade(v, kVolts), v);
    line1 += Format(ByDecade(thd, kThd), thd);
    if (d.displacementMeasured) line1 += Format(", Dx:%.2fmm ", d.displacementMm[k]);

    std::string line2;
    if (v_.DisplacementShowD2D3) {
        // A step beyond the harmonic's own count has no value, so its part is left out.
        if (k < d.d2Count) line2 += Format(ByOne(d.d2Pct[k], "D2:%.2f%%", "D2:%.5f%%"), d.d2Pct[k]);
        if (k < d.d3Count) line2 += Format(ByOne(d.d3Pct[k], ", D3:%.2f%%, ", ", D3:%.5f%%, "), d.d3Pct[k]);
    }
    if (d.imdMeasured) {
        line2 += Format(ByOne(d.md2Pct[k], "MD2:%.2f%%", "MD2:%.5f%%"), d.md2Pct[k]);
        line2 += Format(ByOne(d.md3Pct[k], ", MD3:%.2f%%", ", MD3:%.5f%%"), d.md3Pct[k]);
    }
    return {line1, line2};
}

std::vector<DisplaceGraphModel::AxisLabel> DisplaceGraphModel::RightAxis(const DisplaceKorvoData& d) const {
    std::vector<AxisLabel> labels;
    if (!d.displacementMeasured) return labels;
    // The same `logY` governs both y axes, so a log distortion axis also makes the displacement
    // axis logarithmic.
    const auto lines = logY ? KorvoLogAxisLines(y2min, y2max, false)
                            : KorvoLinearAxisLines(y2min, y2max, kKorvoVerticalDivisions);
    for (const KorvoAxisLine& line : lines)
        if (line.labelled) labels.push_back({line.position, line.label});
    return labels;
}

std::vector<std::string> DisplaceGraphModel::RightAxisLabels(const DisplaceKorvoData& d) const {
    std::vector<std::string> texts;
    for (const AxisLabel& a : RightAxis(d)) texts.push_back(a.text);
    return texts;
}

std::string DisplaceSetupCheck(const DisplaceViewSetup& v) {
    // Checks how the two voltages relate; the range of each single value belongs to the setup
    // dialog's field table.
    return KorvoLowHighCheck(v.DisplacementVoltLow, v.DisplacementVoltHigh);
}
