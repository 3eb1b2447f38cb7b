/*
 * Converts linearity settings to dialog values and back, and curve voltages to plot coordinates,
 * texts and axis limits. LinearityGraphModel works on its own copy of the graph settings:
 * LoadSetup refreshes the copy and both flags, and the coordinates, titles and read-out follow
 * those flags. A change in the settings is therefore unseen until LoadSetup runs again.
 * FitExcitationRange is the one model method that writes back to them.
 */
#include "korvo/measure/linearity_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// 20 dB gives 10, -40 dB gives 0.01.
float FromDb(float db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }
bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }
double Db(double v) { return 20.0 * std::log10(v); }

// The format must hold two floating-point conversions; text beyond 127 characters is cut off.
std::string Format(const char* format, double a, double b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

LinearityDlgValues LinearityValuesFrom(const LinearitySetup& s) {
    LinearityDlgValues v{};
    v.respY = s.LinearityRespY;
    v.respX = s.LinearityRespX;
    v.rateIndex = KorvoRateIndex(s.LinearitySampleRate);
    v.logSteps = s.LinearityLogSteps;
    v.numSteps = s.LinearityNumSteps;
    v.fo = s.LinearityFo;
    v.start = s.LinearityStart;
    v.stop = s.LinearityStop;
    v.intgMs = s.LinearityIntgTime * 1000.0f;
    v.transMs = s.LinearityTransTime * 1000.0f;
    return v;
}

void LinearityValuesStore(const LinearityDlgValues& v, LinearitySetup& s) {
    s.LinearityRespY = v.respY;
    s.LinearityRespX = v.respX;
    s.LinearitySampleRate = KorvoRateOfIndex(v.rateIndex);
    s.LinearityLogSteps = v.logSteps;
    s.LinearityNumSteps = v.numSteps;
    s.LinearityFo = v.fo;
    s.LinearityStart = v.start;
    s.LinearityStop = v.stop;
    s.LinearityIntgTime = v.intgMs / 1000.0f;
    s.LinearityTransTime = v.transMs / 1000.0f;
}

void LinearityTieChannels(LinearityDlgValues& v, bool yChanged) {
    // A chosen 0 gives the other field 1; a chosen 1, or any other nonzero value, gives it 0.
    if (yChanged) v.respX = v.respY == 0 ? 1 : 0;
    else v.respY = v.respX == 0 ? 1 : 0;
}

LinearityGraphModel::LinearityGraphModel(LinearityViewSetup* settings) : settings_(settings) { LoadSetup(); }

void LinearityGraphModel::LoadSetup() {
    // Without settings the copy and the default flags stay: log mode, absolute response.
    if (!settings_) return;
    v_ = *settings_;
    logMode_ = v_.LinearityLogLog != 0;
    relative_ = v_.LinearityRelResp != 0;
}

void LinearityGraphModel::World(double& xmin, double& ymin, double& xmax, double& ymax) const {
    if (logMode_) {
        // Amounts to the dB limit divided by 20, so limits of -20 and 40 dB become -1 and 2, the
        // units Point returns in log mode.
        xmin = std::log10(FromDb(v_.LinearityDBxmin));
        ymin = std::log10(FromDb(v_.LinearityDBymin));
        xmax = std::log10(FromDb(v_.LinearityDBxmax));
        ymax = std::log10(FromDb(v_.LinearityDBymax));
    } else {
        xmin = v_.LinearityDBxmin;
        ymin = v_.LinearityDBymin;
        xmax = v_.LinearityDBxmax;
        ymax = v_.LinearityDBymax;
    }
}

bool LinearityGraphModel::Point(float excitationV, float responseV, double& x, double& y) const {
    if (!Positive(excitationV) || !Positive(responseV)) return false;
    // Relative mode divides before the logarithm: 2 V in and 1 V out give 0.5, drawn at about
    // -0.30 in log mode or -6.02 in dB mode.
    const double e = excitationV, r = relative_ ? double(responseV) / excitationV : double(responseV);
    const double scale = logMode_ ? 1.0 : 20.0;
    x = scale * std::log10(e);
    y = scale * std::log10(r);
    return std::isfinite(x) && std::isfinite(y);
}

float LinearityGraphModel::ExcitationAt(double worldX) const {
    return static_cast<float>(std::pow(10.0, logMode_ ? worldX : worldX / 20.0));
}

std::string LinearityGraphModel::YTitle() const {
    if (logMode_) return relative_ ? "Response (V/V)" : "Response (V rms)";
    return relative_ ? "Response (dBV/V)" : "Response (dBV rms)";
}

std::string LinearityGraphModel::XTitle() const { return logMode_ ? "Excitation (V rms)" : "Excitation (dBV rms)"; }

std::string LinearityGraphModel::ReadOut(const LinearityKorvoData& c) const {
    // The count is clamped to the array size and the cursor to the filled points, so the indexing
    // below stays in range.
    const int n = std::clamp(c.count, 0, kKorvoSubPoints);
    if (n == 0) return {};
    const int k = std::clamp(c.cursor, 0, n - 1);
    const float e = c.excitationV[k], r = c.responseV[k];
    // A voltage not above 0 has no ratio and no dB value: the voltages as they are.
    const bool formable = Positive(e) && Positive(r);
    if (logMode_ || !formable) {
        if (relative_ && formable) return Format("Crsr:%f V, %f V/V", e, double(r) / e);
        return Format("Crsr:%f V, %f V", e, r);
    }
    if (relative_) return Format("Crsr:%.2f dBV, %.2f dBV/V", Db(e), Db(double(r) / e));
    return Format("Crsr:%.2f dBV, %.2f dBV", Db(e), Db(r));
}

bool LinearityGraphModel::FineXLabels(int plotWidth) const {
    // The voltage ratio stands for the span in decades: -40 to 0 dB is 1 / 0.01 = 100, two
    // decades, and gets the labels if the plot is wide enough.
    return plotWidth >= 300 && FromDb(v_.LinearityDBxmax) / FromDb(v_.LinearityDBxmin) <= 1000.0f;
}

bool LinearityGraphModel::FitExcitationRange(const LinearityKorvoData& c) {
    LoadSetup();
    const int n = std::clamp(c.count, 0, kKorvoSubPoints);
    if (n == 0) return false;
    const float first = c.excitationV[0], last = c.excitationV[n - 1];
    if (!Positive(first) || !Positive(last) || !(first < last)) return false;
    const float e0 = static_cast<float>(Db(first)), e1 = static_cast<float>(Db(last));
    // One end outside is enough to replace both limits, so the range can also shrink at the other
    // end. With limits of -20 and 0 dB, a curve from 0.01 V to 0.5 V sets -40 and about -6.02 dB.
    if (!(v_.LinearityDBxmin > e0 || v_.LinearityDBxmax < e1)) return false;
    v_.LinearityDBxmin = e0;
    v_.LinearityDBxmax = e1;
    // The settings must get the same limits, or the next LoadSetup would bring the old range back.
    if (settings_) {
        settings_->LinearityDBxmin = e0;
        settings_->LinearityDBxmax = e1;
    }
    return true;
}

std::vector<LinearityGraphModel::LegendRow> LinearityGraphModel::Legend(
    const LinearityKorvoData& current, const std::vector<std::unique_ptr<LinearityKorvoData>>& overlays,
    int rowsThatFit) const {
    return KorvoOverlayLegend(current, overlays, rowsThatFit);
}

int LinearityAddOverlay(std::vector<std::unique_ptr<LinearityKorvoData>>& list, const LinearityKorvoData& cur) {
    return KorvoAddOverlay(list, cur);
}

int LinearityReplaceOverlay(std::vector<std::unique_ptr<LinearityKorvoData>>& list, int index,
                            const LinearityKorvoData& cur) {
    return KorvoReplaceOverlay(list, index, cur);
}

std::string LinearitySetupCheck(const LinearityViewSetup& v) {
    // The negated comparisons refuse equal limits and NaN as well as reversed ones.
    if (!(v.LinearityDBxmin < v.LinearityDBxmax) || !(v.LinearityDBymin < v.LinearityDBymax))
        return kLinearityMinMaxMessage;
    return {};
}
