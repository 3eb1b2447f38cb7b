/*
 * Does the calculations behind the distortion graph and its dialog. Settings are converted to
 * dialog units and back, and DistVStepGraphModel turns the graph settings into axis limits and
 * flags that the label choice, read-out, fit and point test then use. The model keeps copies of
 * the limits, so Rescale must run after the settings change. Counts and cursors are clamped before
 * ReadOut and FitToData index a curve's arrays.
 */
#include "korvo/measure/dist_vstep_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "korvo/measure/korvo_graph_rules.h"
#include "korvo/core/korvo_ui_util.h"
#include "korvo/measure/voltage_plan.h"

namespace {

bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }

// A read-out number: one decimal above 1, one more for each decade below,
// down to five above 0.0001; the plain %f below that. The values are the
// records' floats, compared as floats: a boundary belongs to the lower range.
std::string Ladder(float v) {
    // Examples: 2.5 gives "2.5", 1 gives "1.00", 0.05 gives "0.050" and 0 gives "0.000000"; NaN
    // fails each comparison and also keeps %f.
    const char* format = "%f";
    if (v > 1.0f) format = "%.1f";
    else if (v > 0.1f) format = "%.2f";
    else if (v > 0.01f) format = "%.3f";
    else if (v > 0.001f) format = "%.4f";
    else if (v > 0.0001f) format = "%.5f";
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(v));
    return text;
}

}  // namespace

DistVStepDlgValues DistVStepValuesFrom(const DistVStepSetup& s) {
    DistVStepDlgValues v{};
    v.mode = s.VStepDistortionMode;
    v.respCh = s.VStepDistRespCh;
    v.rateIndex = KorvoRateIndex(s.VStepDistSampleRate);
    v.logSteps = s.VStepDistLogSteps;
    v.numSteps = s.VStepDistNumSteps;
    v.fo = s.VStepDistFo;
    v.start = s.VStepDistStart;
    v.stop = s.VStepDistStop;
    // Seconds become milliseconds, 0.5 giving 500; DistVStepValuesStore divides by the same 1000,
    // so the two must change together.
    v.intgMs = s.VStepDistIntgTime * 1000.0f;
    v.transMs = s.VStepDistTransTime * 1000.0f;
    return v;
}

void DistVStepValuesStore(const DistVStepDlgValues& v, DistVStepSetup& s) {
    s.VStepDistortionMode = v.mode;
    s.VStepDistRespCh = v.respCh;
    s.VStepDistSampleRate = KorvoRateOfIndex(v.rateIndex);
    s.VStepDistLogSteps = v.logSteps;
    s.VStepDistNumSteps = v.numSteps;
    s.VStepDistFo = v.fo;
    s.VStepDistStart = v.start;
    s.VStepDistStop = v.stop;
    s.VStepDistIntgTime = v.intgMs / 1000.0f;
    s.VStepDistTransTime = v.transMs / 1000.0f;
}

float DistVStepCrest(int mode) {
    static constexpr float kCrest[] = {kKorvoCrestSine, kKorvoCrest41, kKorvoCrest41, kKorvoCrest11, kKorvoCrest11};
    return kCrest[std::clamp(mode, 0, 4)];
}

DistVStepGraphModel::DistVStepGraphModel(DistVStepViewSetup* settings) : settings_(settings) { Rescale(); }

void DistVStepGraphModel::Rescale() {
    if (!settings_) return;
    const DistVStepViewSetup& v = *settings_;
    logX = v.VStepDistlogX != 0;
    logY = v.VStepDistlogY != 0;
    xMeasured = v.VStepDistXmeasured != 0;
    decades = std::clamp(static_cast<int>(v.VStepDistNumDecadesY), 1, 7);
    xmin = v.VStepDistVlow;
    xmax = v.VStepDistVhigh;
    ymin = 0.0;
    ymax = v.VStepDistGrTop;
    // The negated test also catches NaN; only the member changes, the setting keeps its value.
    if (logX && !(xmin > 0.0)) xmin = 0.001;
    if (logY) {
        ymax = KorvoNiceValue(v.VStepDistGrTop);
        // The 0 set above has no logarithm, so the bottom is derived from the top: 10 with 3
        // decades gives 10 / 1000 = 0.01.
        ymin = ymax / std::pow(10.0, decades);
    }
}

const float* DistVStepGraphModel::XValues(const DistortionKorvoData& c) const {
    return xMeasured ? c.responseV : c.excitationV;
}

int DistVStepGraphModel::FindCursor(DistortionKorvoData& c, float x) const {
    return KorvoFindStepCursor(XValues(c), c.count, x, c.cursor);
}

// The tolerance raises the limit to 1000.001. On a linear axis from 0 the ratio is infinite, so
// the fine labels stay off.
bool DistVStepGraphModel::FineXLabels(int plotWidth) const {
    // Limits held as floats: three decades from 0.01 V are a ratio a little above 1000.
    return plotWidth >= 300 && xmax / xmin <= 1000.0 * (1.0 + 1e-6);
}

std::string DistVStepGraphModel::ReadOut(const DistortionKorvoData& c) const {
    const int n = std::clamp(c.count, 0, kKorvoSubPoints);
    if (n == 0) return {};
    const int k = std::clamp(c.cursor, 0, n - 1);
    const float x = XValues(c)[k];
    static constexpr const char* kModes[] = {", THD:", ", DIN IMD:", ", SMPTE IMD:", ", CCIF13 IMD:", ", CCIF19 IMD:"};
    // An exact 0 is written as "0.0" because Ladder would give "0.000000"; 1 V and 0.05 % in mode
    // 0 read "Crsr:1.00V, THD:0.050%".
    std::string text = "Crsr:" + (x == 0.0f ? std::string("0.0") : Ladder(x)) + "V";
    if (c.mode >= 0 && c.mode <= 4) text += kModes[c.mode];
    return text + Ladder(c.distortionPct[k]) + "%";
}

bool DistVStepGraphModel::FitToData(const DistortionKorvoData& c) {
    Rescale();
    const int n = std::clamp(c.count, 0, kKorvoSubPoints);
    if (n == 0) return false;
    // A descending file (start above stop) keeps its ends in order on the axis.
    const float first = c.excitationV[0], last = c.excitationV[n - 1];
    const float lo = std::min(first, last), hi = std::max(first, last);
    // The axis is left alone when both ends fit: 0.2..0.5 V on 0.1..1 V changes nothing, while
    // 0.5..2 V replaces it by 0.5..2 V, raising the low end as well.
    if (!(lo < xmin || hi > xmax)) return false;
    // A single point has lo equal to hi and stops here.
    if (!Positive(lo) || !Positive(hi) || !(lo < hi)) return false;
    if (settings_) {
        settings_->VStepDistVlow = lo;
        settings_->VStepDistVhigh = hi;
    }
    // This brings the stored limits into the members; without settings it does nothing, hence the
    // direct assignment after it.
    Rescale();
    if (!settings_) xmin = lo, xmax = hi;
    return true;
}

bool DistVStepGraphModel::HasPlace(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    return (!logX || x > 0.0) && (!logY || y > 0.0);
}

std::vector<DistVStepGraphModel::LegendRow> DistVStepGraphModel::Legend(
    const DistortionKorvoData& current, const std::vector<std::unique_ptr<DistortionKorvoData>>& overlays,
    int rowsThatFit) const {
    return KorvoOverlayLegend(current, overlays, rowsThatFit);
}

int DistVStepAddOverlay(std::vector<std::unique_ptr<DistortionKorvoData>>& list, const DistortionKorvoData& cur) {
    return KorvoAddOverlay(list, cur);
}

void DistVStepReplaceOverlay(std::vector<std::unique_ptr<DistortionKorvoData>>& list, int index,
                             const DistortionKorvoData& cur) {
    KorvoReplaceOverlay(list, index, cur);
}

std::string DistVStepSetupCheck(const DistVStepViewSetup& v) {
    // Only the two voltage limits are compared; the top and the decades are not looked at here.
    return KorvoLowHighCheck(v.VStepDistVlow, v.VStepDistVhigh);
}
