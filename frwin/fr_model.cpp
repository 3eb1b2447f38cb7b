/*
 * Turns a packed spectrum into smoothed curves over a log frequency grid, and keeps the rules for
 * the graph's axes, cursor and texts. A new spectrum rebuilds the grid and marks a recompute;
 * PrepareCurves later computes what the plot type shows, and ApplyPendingFit must follow it
 * because it reads those curves. pointCount is the length all of them share: a cut lowers it while
 * the vectors may stay longer, so it, not their size, bounds the loops. Axis changes are copied to
 * the settings when a settings pointer is present.
 */
#include "frwin/fr_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

#include "audio/fr_comp.h"
#include "dsp/filters.h"
#include "dsp/fourier_math.h"
#include "dsp/interpolate.h"
#include "platform/numbers.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/box_diffraction.h"
#include "shell/ui/graph_axis.h"
#include "shell/ui/graph_helpers.h"

namespace {

// Keeps the logarithm of an empty bin finite: 1e-30 is -300 dB.
constexpr float kPowerFloor = 1e-30f;
constexpr double kRadToDeg = 57.29578;

// The tolerance is relative above 1 and a fixed 1e-4 below it, so 120 matches within 0.012.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); }

bool InList(float v, std::initializer_list<float> list) {
    for (float x : list)
        if (Near(v, x)) return true;
    return false;
}

// The top of an axis whose step is range / 10: the next multiple of the step
// above m (m = the largest value plus one step).
float TopAbove(float largest, float range) {
    const double step = range / 10.0;
    // A range of zero, or a largest value that is not finite, returns that value unchanged instead
    // of dividing by the step.
    if (!(step > 0.0) || !std::isfinite(largest)) return largest;
    const double m = largest + step;
    // With largest 93 and range 360 the step is 36, m is 129 and the top becomes 144. When m is
    // not positive the floor lands less than one step below m, which is still above the largest
    // value.
    return static_cast<float>(m > 0 ? step * std::ceil(m / step) : step * std::floor(m / step));
}

}  // namespace

// Pads on the left only; a number longer than the width is kept whole.
std::string FrFormat(float v, int width, int decimals) {
    std::string s = plat::FormatFixed(v, decimals);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string FrFormatExp(double v) {
    std::string s = plat::FormatExp(v, 6);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---- Spectrum and grid ----

void FrModel::SetSmoothing(int n) {
    // Another fraction (an empty settings record) smooths to 1/3 octave.
    smoothing_ = n == 1 || n == 2 || n == 3 || n == 6 || n == 9 || n == 12 || n == 24 ? n : 3;
    // A relative curve is left alone. The grid is not rebuilt either, so a curve shortened by a
    // cut keeps its frequencies.
    if (!relativeLevel) recomputePending = true;
}

bool FrModel::SetSpectrum(const float* packed, int n, float sampleRate, int gatedLength, float delayMs, bool spl,
                          float micSensVPa) {
    // Refused before any member changes, so the previous spectrum survives. A null pointer is
    // accepted with n = 0, which makes the model empty.
    if (n < 0 || (n > 0 && !packed)) return false;
    n_ = n;
    gated_ = gatedLength;
    phaseDelayMs = delayMs;
    spl_ = spl;
    micSens_ = micSensVPa;
    // n_ must be set by now: UpdateSpectrum takes no length and copies n_ values.
    UpdateSpectrum(packed, sampleRate);
    return true;
}

void FrModel::UpdateSpectrum(const float* packed, float sampleRate) {
    fs_ = sampleRate;
    df_ = n_ > 0 ? fs_ / static_cast<float>(n_) : 0.0f;
    spectrum_.assign(packed, packed + n_);
    // A user's level scale applies to one spectrum and ends here.
    levelOffset = 0.0f;
    // Needs the new fs_ and df_, so it comes after them.
    MakeLogGrid();
    recomputePending = true;
}

void FrModel::Resize() {
    const auto p = static_cast<std::size_t>(std::max(pointCount, 0));
    // Growth is filled with zeros; shrinking drops the tail that a cut left behind.
    for (auto* v : {&grid, &magnitude, &unwrappedPhase, &wrappedPhase, &groupDelay}) v->resize(p, 0.0f);
}

void FrModel::MakeLogGrid() {
    Resize();
    if (pointCount <= 0 || n_ <= 0) return;
    // The grid stays a quarter of a smoothing band inside the first bin and half the sample rate.
    // For 1/3 octave that is 1/12 octave, a factor of 1.059: at 48000 Hz the top point is about
    // 22653 Hz. The lowest point is never under 0.5 Hz.
    const float quarter = 1.0f / (4.0f * static_cast<float>(smoothing_));
    const float low = std::max(df_ * std::pow(2.0f, quarter), 0.5f);
    const float high = fs_ / 2.0f * std::pow(2.0f, -quarter);
    if (pointCount == 1)
        grid[0] = low;
    else
        SpecLogFrequencies(pointCount, grid.data(), low, high);
}

// Finds where neighbouring grid points first lie two bins or more apart. Below it the grid is
// finer than the bins and must be interpolated; from it on, bins are averaged. The negated test
// also stops at a spacing that is not a number.
int FrModel::FirstBandPoint() const {
    for (int i = 0; i + 1 < pointCount; ++i)
        if (!(grid[i + 1] - grid[i] < 2.0f * df_)) return i;
    return pointCount;
}

void FrModel::SmoothToGrid(const float* perBin, float* onGrid, bool powerMode) const {
    // With half at least 2, the bin count in the loop below cannot fall under 1. A shorter
    // spectrum leaves onGrid untouched.
    const int half = n_ / 2;
    if (half < 2 || pointCount <= 0) return;
    const int bands = FirstBandPoint();
    for (int i = 0; i < bands; ++i) {
        const float f = grid[i];
        const int j0 = static_cast<int>(std::floor(f / df_));
        // The four bins surround f, and bin 0 is left out: f at 10.4 bins gives j0 = 10 and bins 9
        // to 12.
        int s = j0 > 2 ? j0 - 1 : 1;
        // The four bins stay below N/2: a short FFT can make the whole grid
        // an interpolation region.
        s = std::max(1, std::min(s, half - 4));
        const int count = std::min(4, half - s);
        float v[4];
        // Power is interpolated in dB and turned back afterwards, so perBin must be above zero in
        // power mode; the floor given to SpecPower provides that.
        for (int k = 0; k < count; ++k)
            v[k] = powerMode ? 10.0f * std::log10(perBin[s + k]) : perBin[s + k];
        float y = SpecInterpolate(count, static_cast<float>(s) * df_, df_, v, f, 2);
        // The limit of -340 dB keeps the result from underflowing to zero in a float.
        if (powerMode) y = std::pow(10.0f, std::max(y, -340.0f) / 10.0f);
        onGrid[i] = y;
    }
    for (int i = bands; i < pointCount; ++i) {
        // A band reaches to the geometric mean with each neighbour. For points 1000, 1100 and 1210
        // Hz and 10 Hz bins, the edges are about 1049 and 1154 Hz, so bins 104 to 115 are
        // averaged.
        const double lower = i > 0 ? std::sqrt(double(grid[i - 1]) * grid[i]) : grid[i];
        int lo = static_cast<int>(std::floor(lower / df_));
        int hi = half - 1;
        if (i + 1 < pointCount) hi = static_cast<int>(std::floor(std::sqrt(double(grid[i]) * grid[i + 1]) / df_));
        lo = std::clamp(lo, 0, half - 1);
        hi = std::min(hi, half - 1);
        // Leaves at least one bin, so the mean does not divide by zero.
        if (hi < lo) hi = lo;
        double sum = 0.0;
        for (int k = lo; k <= hi; ++k) sum += perBin[k];
        onGrid[i] = static_cast<float>(sum / (hi - lo + 1));
    }
}

int FrModel::HalfWidth() const {
    if (pointCount <= 0) return 0;
    // On a log grid the same number of points spans the same fraction of an octave everywhere, so
    // counting from the first point serves all of them. For 1/3 octave the edge is 1.122 times
    // grid[0]; with points 3 % apart the fourth step is the first beyond it, giving 4.
    const float edge = grid[0] * std::pow(2.0f, 1.0f / (2.0f * static_cast<float>(smoothing_)));
    for (int k = 0; k < pointCount; ++k)
        if (grid[k] > edge) return k;
    return pointCount;
}

void FrModel::BandWeightedSmoothing(float* gridPower) const {
    const int c = HalfWidth();
    const float q = FiltBandQ(smoothing_);
    // Results go to a separate buffer because later points still need their neighbours' unsmoothed
    // values.
    std::vector<float> out(static_cast<std::size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) {
        double sum = 0.0, weights = 0.0;
        for (int k = std::max(0, i - c); k <= std::min(pointCount - 1, i + c); ++k) {
            const double w = FiltBandGain(grid[k], grid[i], q);
            sum += w * gridPower[k];
            // Dividing by the weights actually used keeps the level right at the ends, where part
            // of the window is missing.
            weights += w;
        }
        const float v = weights > 0.0 ? static_cast<float>(sum / weights) : 0.0f;
        // A zero would become minus infinity in the dB conversion that follows.
        out[i] = v == 0.0f ? kPowerFloor : v;
    }
    std::copy(out.begin(), out.end(), gridPower);
}

void FrModel::AverageOnGrid(float* gridValues) const {
    const int c = HalfWidth();
    std::vector<float> out(static_cast<std::size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) {
        // The window is cut at the ends, and the divisor with it: with c = 4, point 1 averages
        // points 0 to 5, six values.
        const int a = std::max(0, i - c), b = std::min(pointCount - 1, i + c);
        double sum = 0.0;
        for (int k = a; k <= b; ++k) sum += gridValues[k];
        out[i] = static_cast<float>(sum / (b - a + 1));
    }
    std::copy(out.begin(), out.end(), gridValues);
}

// ---- Curves ----

float FrModel::MagnitudeOffsetDb() const {
    // For 65536 points this is about 96.3 dB; the maximum avoids the logarithm of zero when no
    // spectrum is set.
    float offset = 20.0f * std::log10(static_cast<float>(std::max(n_, 1)));
    if (spl_) {
        // A sensitivity that is not a positive number (a damaged file) reads
        // as 1 V/Pa rather than making every level infinite.
        const float s = micSens_ > 0.0f && std::isfinite(micSens_) ? micSens_ : 1.0f;
        // With s = 1 the references add about 94.0 dB by default, 103.0 dB for case 1 and 0 dB for
        // case 2.
        switch (splReference) {
            case 1:
                offset += 20.0f * std::log10(2.83f) - 20.0f * std::log10(s * 0.00002f);
                break;
            case 2:
                offset -= 20.0f * std::log10(s);
                break;
            default:
                offset -= 20.0f * std::log10(s * 0.00002f);
                break;
        }
    }
    if (levelOffset != 0.0f) offset += levelOffset;
    return offset;
}

void FrModel::ComputeMagnitude() {
    Resize();
    if (!HasSpectrum() || pointCount <= 0) return;
    std::vector<float> power(static_cast<std::size_t>(n_ / 2));
    SpecPower(n_, spectrum_.data(), power.data(), kPowerFloor);
    // Both smoothing passes work on power; dB comes after them, because a mean of dB values would
    // be a different curve. Compensation is subtracted last, in dB.
    SmoothToGrid(power.data(), magnitude.data(), true);
    BandWeightedSmoothing(magnitude.data());
    const float offset = MagnitudeOffsetDb();
    for (int i = 0; i < pointCount; ++i) magnitude[i] = offset + 10.0f * std::log10(magnitude[i]);
    if (compensation) compensation->SubtractFromCurve(grid.data(), magnitude.data(), pointCount);
    // A gate of 480 samples at 48000 Hz resolves nothing below 100 Hz. Without a gate shorter than
    // the FFT, the bin width is the limit.
    timeBandwidthLimit = gated_ > 0 && gated_ < n_ ? fs_ / static_cast<float>(gated_) : df_;
}

void FrModel::ComputePhase() {
    Resize();
    if (!HasSpectrum() || pointCount <= 0) return;
    std::vector<float> phi(static_cast<std::size_t>(n_ / 2));
    if (phaseKind == 1) {
        SpecMinimumPhase(n_, spectrum_.data(), phi.data());
    } else {
        SpecPhaseDelayRemoved(n_, spectrum_.data(), phi.data(), fs_, phaseDelayMs);
        // Works on phi as the delay removal just left it, so the two calls cannot change places.
        if (phaseKind == 2) SpecExcessPhase(n_, spectrum_.data(), phi.data());
    }
    // Must come before the smoothing: averaging 179 and -179 degrees across a wrap would give 0
    // instead of 180.
    SpecUnwrapPhase(n_ / 2, phi.data());
    SmoothToGrid(phi.data(), unwrappedPhase.data(), false);
    AverageOnGrid(unwrappedPhase.data());
    for (int i = 0; i < pointCount; ++i) {
        const double p = unwrappedPhase[i];
        // Wraps the smoothed value again, still in radians: 4 rad becomes -2.283 rad, or about
        // -130.8 degrees.
        wrappedPhase[i] = static_cast<float>(std::atan2(std::sin(p), std::cos(p)) * kRadToDeg);
        unwrappedPhase[i] = static_cast<float>(p * kRadToDeg);
    }
    timeBandwidthLimit = gated_ > 0 && gated_ < n_ ? fs_ / static_cast<float>(gated_) : df_;
}

void FrModel::ComputeGroupDelay() {
    Resize();
    if (!HasSpectrum() || pointCount <= 0) return;
    std::vector<float> gd(static_cast<std::size_t>(n_ / 2));
    if (excessGroupDelay)
        SpecExcessGroupDelay(n_, fs_, spectrum_.data(), gd.data());
    else
        SpecGroupDelay(n_, fs_, spectrum_.data(), gd.data());
    SmoothToGrid(gd.data(), groupDelay.data(), false);
    // The factor 1000 brings the value to milliseconds, the unit of the delay taken off.
    for (int i = 0; i < pointCount; ++i) groupDelay[i] = 1000.0f * groupDelay[i] - phaseDelayMs;
    AverageOnGrid(groupDelay.data());
    timeBandwidthLimit = gated_ > 0 && gated_ < n_ ? fs_ / static_cast<float>(gated_) : df_;
}

// ---- Graph rules ----

void FrModel::TakePhaseAxis(const FrViewParams& p) {
    // Wrapped and unwrapped phase each have their own stored axis, so switching between them
    // brings back the range last used for that form.
    phaseTop = unwrap ? p.phaseTop2 : p.phaseTop;
    phaseRange = unwrap ? p.phaseRange2 : p.phaseRange;
}

void FrModel::LoadFrom(const FrViewParams& p) {
    plotType = p.displayMode >= 1 && p.displayMode <= 4 ? p.displayMode : 1;
    // The two limits are accepted or replaced as a pair. Values that are not numbers fail these
    // comparisons and give 20 to 20000 Hz.
    const bool limits = p.freqLow > 0.0f && p.freqHigh > p.freqLow && std::isfinite(p.freqHigh);
    lowFrequency = limits ? p.freqLow : 20.0f;
    highFrequency = limits ? p.freqHigh : 20000.0f;
    magnitudeTop = p.magnTop;
    magnitudeRange = p.magnRange;
    groupDelayTop = p.gdTop;
    groupDelayRange = p.gdRange;
    phaseKind = p.phaseKind >= 0 && p.phaseKind <= 2 ? p.phaseKind : 0;
    unwrap = p.unwrapPhase != 0;
    excessGroupDelay = p.excessGroupDelay != 0;
    timeBandwidth = p.timeBandwidth != 0;
    splReference = p.apLevelUnits >= 0 && p.apLevelUnits <= 2 ? p.apLevelUnits : 0;
    // Must follow the reading of unwrap, which decides which of the two phase axes is taken.
    TakePhaseAxis(p);
}

void FrModel::StorePhaseAxis() {
    // Without settings the model works on and its changes are simply not kept.
    if (!settings) return;
    if (unwrap) {
        settings->phaseTop2 = phaseTop;
        settings->phaseRange2 = phaseRange;
    } else {
        settings->phaseTop = phaseTop;
        settings->phaseRange = phaseRange;
    }
}

void FrModel::PrepareCurves(float currentDelayMs) {
    const bool keepRelative = relativeLevel && plotType == 1;
    if (keepRelative) {
        // A recompute would overwrite the relative values held in magnitude, so the request is
        // dropped.
        recomputePending = false;
    } else if (relativeLevel) {
        // Leaving plot type 1 ends the relative curve: the magnitude is computed anew and its axis
        // fitted, since the levels change scale.
        relativeLevel = false;
        recomputePending = true;
        fitMagnitudePending = true;
    }
    if (currentDelayMs != phaseDelayMs) {
        phaseDelayMs = currentDelayMs;
        // The relative magnitude does not depend on the delay and stays.
        if (!keepRelative) recomputePending = true;
    }
    if (recomputePending) {
        // Plot type 3 needs both computations. The curves not shown keep older values until their
        // plot type asks for a recompute.
        if (plotType == 1 || plotType == 3) ComputeMagnitude();
        if (plotType == 2 || plotType == 3) ComputePhase();
        if (plotType == 4) ComputeGroupDelay();
        recomputePending = false;
    }
}

void FrModel::ApplyPendingFit() {
    // A pending fit for another plot type stays pending until that type is shown.
    if ((plotType == 1 || plotType == 3) && fitMagnitudePending) {
        FitMagnitude();
        fitMagnitudePending = false;
    } else if (plotType == 2 && fitPhasePending) {
        FitPhase();
        fitPhasePending = false;
    } else if (plotType == 4 && fitGroupDelayPending) {
        FitGroupDelay();
        fitGroupDelayPending = false;
    }
}

int FrModel::Divisions() const {
    if (plotType != 1 && plotType != 3) return 10;
    const float r = magnitudeRange;
    // The counts give round steps per division: 120 dB over 8 is 15 dB, 90 over 9 is 10 dB and 140
    // over 7 is 20 dB.
    if (InList(r, {120, 80, 40, 12, 8, 4, 1.2f, 0.8f, 0.4f})) return 8;
    if (InList(r, {90, 45, 9, 0.9f})) return 9;
    if (InList(r, {140, 70, 35, 14, 7, 3.5f, 1.4f, 0.7f, 0.35f})) return 7;
    return 10;
}

float FrModel::RightPhaseTop() const {
    const int d = Divisions();
    // The right axis starts at -180 and takes 90 degrees per division, so its marks meet the left
    // axis's grid lines. Eight divisions put the top at 540.
    return d >= 7 && d <= 10 ? -180.0f + 90.0f * static_cast<float>(d) : 540.0f;
}

std::vector<float> FrModel::RightPhaseLabels() const {
    std::vector<float> labels;
    const int d = Divisions();
    for (int k = 0; k <= d; ++k) {
        const float v = -180.0f + 90.0f * static_cast<float>(k);
        // The labels end at 180, giving -180, -90, 0, 90 and 180; the divisions above stay blank.
        if (v > 180.0f) break;
        labels.push_back(v);
    }
    return labels;
}

void FrModel::FitMagnitude() {
    if (pointCount <= 0 || magnitude.empty()) return;
    const float largest = ArrayMax(magnitude.data(), pointCount);
    // An infinite or undefined maximum leaves the present axis as it is.
    if (!std::isfinite(largest)) return;
    magnitudeTop = RoundAxisMax(largest, magnitudeRange / static_cast<float>(Divisions()));
    if (settings) settings->magnTop = magnitudeTop;
}

void FrModel::FitPhase() {
    if (unwrap) {
        if (pointCount <= 0 || unwrappedPhase.empty()) return;
        phaseTop = TopAbove(ArrayMax(unwrappedPhase.data(), pointCount), phaseRange);
    } else {
        // Wrapped phase needs no search for a maximum, as it cannot exceed 180 degrees.
        phaseTop = 180.0f;
        if (settings) phaseRange = settings->phaseRange;
    }
    StorePhaseAxis();
}

void FrModel::FitGroupDelay() {
    if (pointCount <= 0 || groupDelay.empty()) return;
    // from ends at the last point below the visible range, so large values further left do not
    // push the axis up. That one point is included because the line enters the plot from it.
    int from = 0;
    for (int i = 0; i < pointCount; ++i)
        if (grid[i] < lowFrequency) from = i;
    groupDelayTop = TopAbove(ArrayMax(groupDelay.data() + from, pointCount - from), groupDelayRange);
    if (settings) {
        settings->gdTop = groupDelayTop;
        settings->gdRange = groupDelayRange;
    }
}

void FrModel::FitVertical() {
    if (plotType == 2)
        FitPhase();
    else if (plotType == 4)
        FitGroupDelay();
    else
        FitMagnitude();
}

bool FrModel::ShiftValueAxis(int s) {
    if (plotType == 2) {
        // Here and for group delay, a negative s raises the top and any other value, zero
        // included, lowers it. A step is a tenth of the range but at least 5 degrees.
        const float step = std::max(phaseRange / 10.0f, 5.0f);
        const float before = phaseTop;
        if (unwrap) {
            // The limit is tested before the step, so the axis may pass it by less than one step
            // or by one step at most.
            if (s >= 0 && phaseTop - phaseRange > -1000000.0f) phaseTop -= step;
            if (s < 0 && phaseTop < 1000000.0f) phaseTop += step;
        } else if (s >= 0) {
            // Holds the bottom of the axis, top minus range, at -720 degrees or higher.
            phaseTop = std::max(phaseTop - step, phaseRange - 720.0f);
        } else {
            phaseTop = std::min(phaseTop + step, 720.0f);
        }
        StorePhaseAxis();
        return phaseTop != before;
    }
    if (plotType == 4) {
        const float step = std::max(groupDelayRange / 10.0f, 0.00005f);
        const float before = groupDelayTop;
        if (s < 0 && groupDelayTop < 20000.0f) groupDelayTop += step;
        if (s >= 0 && groupDelayTop - groupDelayRange > -20000.0f) groupDelayTop -= step;
        if (settings) settings->gdTop = groupDelayTop;
        return groupDelayTop != before;
    }
    DbAxis axis{magnitudeTop, magnitudeRange, Divisions()};
    if (!DbAxisShift(axis, s)) return false;
    magnitudeTop = axis.top;
    if (settings) settings->magnTop = magnitudeTop;
    return true;
}

bool FrModel::ZoomValueAxis(int z) {
    if (plotType == 2) {
        const float before = phaseRange;
        // A z of zero or more narrows the range, a negative one widens it. Unwrapped phase uses
        // its own series of wider ranges.
        if (unwrap)
            phaseRange = z >= 0 ? StepDownWideRange(phaseRange) : StepUpWideRange(phaseRange);
        else
            phaseRange = z >= 0 ? StepDownPhaseRange(phaseRange) : StepUpPhaseRange(phaseRange);
        StorePhaseAxis();
        return phaseRange != before;
    }
    if (plotType == 4) {
        const float before = groupDelayRange;
        groupDelayRange = z >= 0 ? StepDown125Value(groupDelayRange) : StepUp125Value(groupDelayRange);
        if (settings) settings->gdRange = groupDelayRange;
        return groupDelayRange != before;
    }
    DbAxis axis{magnitudeTop, magnitudeRange, Divisions()};
    if (!DbAxisZoom(axis, z)) return false;
    magnitudeRange = axis.range;
    if (settings) settings->magnRange = magnitudeRange;
    return true;
}

bool FrModel::StepLowFrequency(int d) {
    // The leading :: is needed, because the plain name would find this member instead of the free
    // function.
    if (!::StepLowFrequency(lowFrequency, highFrequency, d)) return false;
    if (settings) settings->freqLow = lowFrequency;
    return true;
}

bool FrModel::StepHighFrequency(int d) {
    if (!::StepHighFrequency(lowFrequency, highFrequency, d)) return false;
    if (settings) settings->freqHigh = highFrequency;
    return true;
}

int FrModel::FirstPointAtOrAbove(float f) const {
    // Relies on an ascending grid. pointCount as the result means that no point is that high, and
    // callers must test for it before indexing.
    for (int i = 0; i < pointCount; ++i)
        if (grid[i] >= f) return i;
    return pointCount;
}

void FrModel::SetCursorAtFrequency(float f) {
    const int i = FirstPointAtOrAbove(f);
    if (i < pointCount) cursor = i;
}

void FrModel::ClampCursor() {
    auto moveTo = [this](float f) {
        const int i = FirstPointAtOrAbove(f);
        if (i < pointCount) cursor = i;
    };
    cursor = std::clamp(cursor, 0, std::max(pointCount - 1, 0));
    // Without points there is no grid[cursor] to read below.
    if (pointCount <= 0) return;
    // The checks run in this order and each sees the cursor the previous one left. A move is
    // skipped when the grid has no point that high.
    if (timeBandwidth && grid[cursor] < timeBandwidthLimit) moveTo(timeBandwidthLimit);
    if (grid[cursor] < lowFrequency) moveTo(lowFrequency);
    if (grid[cursor] > highFrequency) moveTo(highFrequency);
}

// When the limit lies above the whole grid this is pointCount, so no point is left to draw.
int FrModel::FirstDrawnPoint() const { return timeBandwidth ? FirstPointAtOrAbove(timeBandwidthLimit) : 0; }

bool FrModel::CutAboveCursor() {
    // At least four points remain. With the cursor at 100 of 200 points, 101 are kept, the
    // cursor's own among them.
    if (!(cursor > 2 && cursor < pointCount - 1)) return false;
    pointCount = cursor + 1;
    return true;
}

bool FrModel::CutBelowCursor() {
    const int c = cursor;
    // At least three points remain. With the cursor at 50 of 200 points, 149 are kept, and the
    // frequencies move with the values so the curve stays aligned.
    if (!(c > 0 && c < pointCount - 3)) return false;
    // Points c … count − 2 move to the front of every curve: the top point goes too.
    for (auto* v : {&grid, &magnitude, &unwrappedPhase, &wrappedPhase, &groupDelay})
        if (v->size() >= static_cast<std::size_t>(pointCount)) std::copy(v->begin() + c, v->begin() + pointCount - 1, v->begin());
    pointCount = pointCount - c - 1;
    cursor = 0;
    return true;
}

bool FrModel::AddBaffleStep(float sizeMetres, int boxForm) {
    if (plotType != 1 && plotType != 3) return false;
    // Written as a negation so that a size that is not a number is refused too.
    if (!(sizeMetres > 0.0f) || !std::isfinite(sizeMetres)) return false;
    const int n = std::min({pointCount, static_cast<int>(grid.size()), static_cast<int>(magnitude.size()),
                            static_cast<int>(wrappedPhase.size())});
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        double level = 0.0, angle = 0.0;
        BoxDiffrStep(grid[k], sizeMetres, boxForm, level, angle);
        magnitude[k] += static_cast<float>(level);
        if (plotType == 3) {
            float p = static_cast<float>(wrappedPhase[k] + angle);
            // One turn brings the sum back into range as long as the angle stays under 360
            // degrees: 170 plus 20 gives 190 and becomes -170.
            if (p > 180.0f) p -= 360.0f;
            else if (p < -180.0f) p += 360.0f;
            wrappedPhase[k] = p;
        }
    }
    return true;
}

// For plot type 3 the result is the magnitude alone; the phase has to be read from wrappedPhase.
// The reference points at a member, so its contents change with the next recompute.
const std::vector<float>& FrModel::DisplayedCurve() const {
    if (plotType == 2) return unwrap ? unwrappedPhase : wrappedPhase;
    if (plotType == 4) return groupDelay;
    return magnitude;
}

float FrModel::ValueTop() const {
    return plotType == 2 ? phaseTop : plotType == 4 ? groupDelayTop : magnitudeTop;
}

float FrModel::ValueRange() const {
    return plotType == 2 ? phaseRange : plotType == 4 ? groupDelayRange : magnitudeRange;
}

std::string FrModel::Title() const {
    const std::string n = std::to_string(smoothing_);
    if (plotType == 2) {
        static const char* kinds[] = {"Phase", "Minimum phase", "Excess phase"};
        // The two escaped bytes are the degree sign in UTF-8; the clamp keeps the index inside the
        // table.
        return std::string(kinds[std::clamp(phaseKind, 0, 2)]) + " (\xC2\xB0) - averaged in 1/" + n + " oct.";
    }
    if (plotType == 4)
        return std::string(excessGroupDelay ? "Excess group delay" : "Group delay") + " (ms) - averaged in 1/" + n +
               " oct.";
    if (relativeLevel) return "Level dBr (smoothed 1/" + n + " oct)";
    if (!spl_) return "FR Magnitude dB V/V (smoothed 1/" + n + " oct)";
    static const char* refs[] = {"20uPa/V", "20uPa/2.83V", "1Pa/V"};
    return std::string("FR Magnitude dB re ") + refs[std::clamp(splReference, 0, 2)] + " (smoothed 1/" + n + " oct)";
}

std::string FrModel::RightTitle() const {
    static const char* kinds[] = {"Phase (\xC2\xB0)", "Min.Phase (\xC2\xB0)", "Exc.Phase (\xC2\xB0)"};
    return kinds[std::clamp(phaseKind, 0, 2)];
}

std::string FrModel::ValueLabel(float v) const {
    if (plotType == 4) {
        const float r = groupDelayRange;
        // Smaller ranges get more decimals so that neighbouring labels differ: a range of 5 ms has
        // steps of 0.5 and three decimals, a range of 0.05 ms has steps of 0.005 and five.
        const int decimals = r < 0.1f ? 5 : r < 1.0f ? 4 : r < 10.0f ? 3 : r < 100.0f ? 2 : 1;
        return FrFormat(v, 8, decimals);
    }
    if (plotType == 2) return FrFormat(v, 6, 1);
    return magnitudeRange < 10.0f ? FrFormat(v, 7, 2) : FrFormat(v, 6, 1);
}

std::string FrModel::Readout() const {
    // Guards the indexing below; an empty text means there is no valid cursor point.
    if (cursor < 0 || cursor >= pointCount) return {};
    const auto i = static_cast<std::size_t>(cursor);
    const std::string f = "Cursor: " + plat::FormatFixed(grid[i], 1) + " Hz, ";
    switch (plotType) {
        case 2:
            return f + plat::FormatFixed(DisplayedCurve()[i], 1) + " deg ";
        case 3:
            return f + plat::FormatFixed(magnitude[i], 2) + " dB, " + plat::FormatFixed(wrappedPhase[i], 1) + " deg ";
        case 4:
            return f + plat::FormatFixed(groupDelay[i], 3) + " ms ";
        default:
            return f + plat::FormatFixed(magnitude[i], 2) + " dB ";
    }
}

bool FrDenseLabels(float low, float high, int plotWidth, bool setting) {
    // low is tested before the division, so zero cannot reach it. 20 to 20000 Hz is a ratio of
    // 1000 and passes, given a plot at least 300 pixels wide.
    return setting && low >= 1.0f && high / low <= 20000.0f && plotWidth >= 300;
}

std::vector<FrFrequencyLine> FrFrequencyLines(float low, float high, bool dense) {
    std::vector<FrFrequencyLine> lines;
    if (!(low > 0.0f) || !(high > low) || !std::isfinite(high)) return lines;
    // Rounding outward covers partly visible decades: 20 to 20000 Hz scans from 10 Hz up, and the
    // filter below drops what lies outside.
    const int first = static_cast<int>(std::floor(std::log10(low)));
    const int last = static_cast<int>(std::ceil(std::log10(high)));
    for (int e = first; e <= last; ++e) {
        const double decade = std::pow(10.0, e);
        for (int m = 1; m <= 9; ++m) {
            const auto f = static_cast<float>(decade * m);
            // The margin of 0.01 % keeps a line that falls on an axis limit but was rounded
            // slightly past it.
            if (f < low * 0.9999f || f > high * 1.0001f) continue;
            lines.push_back({f, m == 1, m == 1 || (dense && (m == 2 || m == 5))});
        }
    }
    return lines;
}
