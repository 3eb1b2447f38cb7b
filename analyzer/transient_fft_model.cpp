/*
 * Shows a finished power spectrum through VamModel, using a copy of the transient view's settings
 * as its parameters. SetData brings in the powers; later changes of units, scaling or smoothing
 * are worked out again from those held powers. The setters change params, copy the value to
 * tranRecord when one is attached, and recompute. The setup functions at the end carry values
 * between dialog, record and model, where the record and the model are updated by separate calls.
 */
#include "analyzer/transient_fft_model.h"

#include <algorithm>
#include <cmath>

#include "analyzer/vam_setup_values.h"
#include "dsp/levels.h"

namespace {

bool IsAnalysisSize(int n) { return n >= kTranMinFftSize && n <= kTranMaxFftSize && (n & (n - 1)) == 0; }

}  // namespace

VamViewParams VamViewParamsOf(const TranSpectrumViewParams& t) {
    VamViewParams v;
    v.spectrumMode = t.spectrumMode;
    v.levelUnits = t.levelUnits;
    v.splUnits = t.splUnits;
    v.freqAxisType = t.freqAxisType;
    v.frSmoothing = t.frSmoothing;
    v.stdWeighting = t.stdWeighting;
    v.freqHigh = t.freqHigh;
    v.freqLow = t.freqLow;
    v.levelRange = t.levelRange;
    v.levelTop = t.levelTop;
    v.filteredSmoothing = t.filteredSmoothing;
    v.showRms = t.showRms;
    // These switches are not taken from t; they are forced to 0 whatever VamViewParams starts
    // with.
    v.showThd = v.showThdA = v.showImd = v.showLowOrderImd = v.showMultitoneDist = 0;
    return v;
}

TranSpectrumModel::TranSpectrumModel(const TranSpectrumViewParams& settings, CSpectrumOverlay* overlayRecord)
    : VamModel(VamViewParamsOf(settings), overlayRecord) {
    // The arrays follow the spectrum that arrives.
    power.clear();
    levels.clear();
}

bool TranSpectrumModel::SetData(const PirParams& block, const float* p, const PirAnalysisParams& analysis) {
    const int n = analysis.fftLength;
    const float rate = float(block.sampleRate);
    // The checks come before the first assignment, so a refused block leaves the previous spectrum
    // and its levels intact. p must hold n/2 powers.
    if (!IsAnalysisSize(n) || !(rate > 0.0f) || p == nullptr) return false;
    const auto half = static_cast<std::size_t>(n / 2);
    power.assign(p, p + half);
    levels.assign(half, 0.0f);
    fftSize = n;
    sampleRate = rate;
    binWidth = rate / float(n);
    // Any value other than 1 counts as 0.
    micUsed = block.micUsed == 1 ? 1 : 0;
    // A sensitivity of 0 (or not a number) would give infinite levels: the
    // last usable value stays.
    if (std::isfinite(block.micSensVPa) && block.micSensVPa > 0.0f) micSensitivity = block.micSensVPa;
    fullScaleVolts = 1.0f;
    windowType = analysis.spectrumWindow;
    // Both computations read the powers, bin width and microphone values, so they follow the
    // assignments above.
    ComputeRms();
    ComputeLevelsForNewSpectrum();
    return true;
}

// Below four points the last value stays. A weighted total of 0.01 gives -20 dB, and a total of
// exactly 0 gives -200 instead of minus infinity.
void TranSpectrumModel::ComputeRms() {
    if (fftSize < 4) return;
    const double total = SpecWeightedPower(power.data(), fftSize / 2, binWidth, params.stdWeighting);
    rmsLevel = total == 0.0 ? -200.0 : 10.0 * std::log10(total);
}

std::string TranSpectrumModel::RmsText() const { return params.showRms ? FormatRmsText(rmsLevel) : std::string(); }

// Works from the held powers, so a changed setting needs no new block. The total is computed again
// too, because the weighting may have changed.
void TranSpectrumModel::Recompute() {
    ComputeLevelsForNewSpectrum();
    ComputeRms();
}

// The new top is not copied to tranRecord here, unlike the results of StepLevelRange and
// FitGraphTop.
void TranSpectrumModel::StepLevelTop(int direction) { VamModel::StepLevelTop(direction); }

void TranSpectrumModel::StepLevelRange(int direction) {
    VamModel::StepLevelRange(direction);
    if (tranRecord) tranRecord->levelRange = params.levelRange;
}

// As the analyser's: the logarithmic and octave axes' steps persist, the linear axis' stay with the view.
void TranSpectrumModel::StepFreqLow(int direction) {
    // The step is the left operand so that it runs even without a record; with the order swapped,
    // a view without one could not move its limit.
    if (RtStepFreqLow(params.freqLow, params.freqHigh, params.freqAxisType, direction) && tranRecord)
        tranRecord->freqLow = params.freqLow;
}

void TranSpectrumModel::StepFreqHigh(int direction) {
    if (RtStepFreqHigh(params.freqHigh, params.freqLow, params.freqAxisType, direction) && tranRecord)
        tranRecord->freqHigh = params.freqHigh;
}

void TranSpectrumModel::FitGraphTop() {
    VamModel::FitGraphTop();
    if (tranRecord) tranRecord->levelTop = params.levelTop;
}

// This setter and the four below take the value unchecked; the caller passes one that the view
// parameters allow.
void TranSpectrumModel::SetScaling(int spectrumMode) {
    params.spectrumMode = spectrumMode;
    if (tranRecord) tranRecord->spectrumMode = spectrumMode;
    Recompute();
}

void TranSpectrumModel::SetLevelUnits(int units) {
    params.levelUnits = units;
    if (tranRecord) tranRecord->levelUnits = units;
    Recompute();
}

void TranSpectrumModel::SetSplUnits(int units) {
    params.splUnits = units;
    if (tranRecord) tranRecord->splUnits = units;
    Recompute();
}

void TranSpectrumModel::SetAxisType(int axisType) {
    params.freqAxisType = axisType;
    if (tranRecord) tranRecord->freqAxisType = axisType;
    Recompute();
}

void TranSpectrumModel::SetFraction(int fraction) {
    params.frSmoothing = fraction;
    if (tranRecord) tranRecord->frSmoothing = fraction;
    Recompute();
}

// ---- Setup values -------------------------------------------------------------------

TranSpectrumParValues TranSpectrumParLoad(const VamViewParams& view, const TranSpectrumViewParams& record) {
    TranSpectrumParValues v;
    v.top = view.levelTop;
    v.range = view.levelRange;
    v.high = view.freqHigh;
    v.low = view.freqLow;
    v.filteredSmoothing = view.filteredSmoothing;
    v.weighting = record.stdWeighting;
    v.showRms = record.showRms;
    return v;
}

void TranSpectrumParDefault(TranSpectrumParValues& v, const TranSpectrumViewParams& d) {
    v.high = d.freqHigh;
    v.low = d.freqLow;
    v.top = d.levelTop;
    v.range = d.levelRange;
    v.filteredSmoothing = d.filteredSmoothing;
    v.weighting = d.stdWeighting;
    v.showRms = d.showRms;
}

void TranSpectrumParViewAll(TranSpectrumParValues& v, float binWidth, float sampleRate) {
    GraphViewAllLimits(v.low, v.high, binWidth, sampleRate);
}

void TranSpectrumParStore(const TranSpectrumParValues& v, TranSpectrumViewParams& r) {
    // Limits that are equal or reversed are dropped as a pair, and the rest of the values still
    // reach the record.
    if (v.low < v.high) {
        r.freqHigh = v.high;
        r.freqLow = v.low;
    }
    r.levelTop = v.top;
    r.levelRange = v.range;
    r.filteredSmoothing = v.filteredSmoothing;
    r.stdWeighting = v.weighting;
    r.showRms = v.showRms;
}

// Changes the model only; the record is written by TranSpectrumParStore. Limits follow the same
// low < high rule there and here.
void TranSpectrumParApply(const TranSpectrumParValues& v, TranSpectrumModel& m) {
    VamViewParams& p = m.params;
    p.levelTop = v.top;
    p.levelRange = v.range;
    if (v.low < v.high) {
        p.freqHigh = v.high;
        p.freqLow = v.low;
    }
    p.filteredSmoothing = v.filteredSmoothing;
    p.stdWeighting = v.weighting;
    p.showRms = v.showRms;
    // The bottom is held separately and must follow the top and range: 20 and 100 give -80.
    m.levelBottom = p.levelTop - p.levelRange;
    m.Recompute();
}

// Scaling and units go straight into params instead of through the setters, which would recompute
// after each one and write to tranRecord. They must be set before TranSpectrumParApply, whose
// single Recompute then covers them together with the dialog's values.
void TranSpectrumParApplyOk(const TranSpectrumParValues& v, const TranSpectrumViewParams& r, TranSpectrumModel& m) {
    m.params.spectrumMode = r.spectrumMode;
    m.params.levelUnits = r.levelUnits;
    m.params.splUnits = r.splUnits;
    TranSpectrumParApply(v, m);
}
