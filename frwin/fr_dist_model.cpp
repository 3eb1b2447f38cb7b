/*
 * Turns four windows of an impulse response into dB curves and keeps the graph's state.
 * SetSpectrum transforms the windows once and stores the spectra; ComputeCurves can then rebuild
 * the curves from them at another smoothing or unit. Changes just set recomputePending or
 * fitPending, and PrepareDrawing settles both before a drawing. Read-outs and exports use the
 * curves as they stand, so a pending recomputation must be done first. The FrDistPar functions
 * carry the setup dialog's values between the model and the settings record.
 */
#include "frwin/fr_dist_model.h"

#include <algorithm>
#include <cmath>

#include "audio/fr_comp.h"
#include "dsp/fft.h"
#include "dsp/filters.h"
#include "dsp/fourier_math.h"
#include "frwin/dft_fr_model.h"
#include "platform/files.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_axis.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_helpers.h"

namespace {

// Keeps the logarithm finite: zero power would give minus infinity, this gives -300 dB before the
// offset.
constexpr float kPowerFloor = 1e-30f;
// Filler for points without a level. The counts c2 to c4, not this value, tell the read-outs and
// exports which points are valid.
constexpr float kNoLevel = -200.0f;

bool IsResolution(int n) { return n == 1 || n == 2 || n == 3 || n == 6 || n == 9 || n == 12 || n == 24; }

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Clamped first, because converting a float outside the int range is undefined. The fraction is
// cut, so 19999.9 becomes 19999.
int TruncatedHz(float f) {
    if (!std::isfinite(f)) return 0;
    return static_cast<int>(std::clamp(f, -1e9f, 1e9f));
}

}  // namespace

// ---- Spectra, grid and curves ----

bool FrDistModel::SetSpectrum(const PirParams& header, const float* samples, const FrDistParams& windows) {
    const int n = windows.analysisLength;
    const int count = header.sampleCount;
    // All tests come before the first write, so a refused call leaves the previous spectrum whole.
    if (!samples || count <= 0 || count > kPirMaxSamples || header.sampleRate <= 0 || !PowerOfTwo(n) ||
        !windows.WindowsFit(count))
        return false;
    const int starts[4] = {windows.fundamentalStart, windows.harmonicStart[0], windows.harmonicStart[1],
                           windows.harmonicStart[2]};
    for (int k = 0; k < 4; ++k) {
        spectra_[k].assign(samples + starts[k], samples + starts[k] + n);
        FftRealForward(spectra_[k].data(), n);
    }
    n_ = n;
    fs_ = static_cast<float>(header.sampleRate);
    df_ = fs_ / static_cast<float>(n_);
    fTb_ = df_;
    spl = header.micUsed == 1;
    micSensVPa = header.micSensVPa;
    // The smoothed response's grid at the resolution in force: from
    // df·2^(1/4n) to fs/2·2^(−1/4n).
    fr_.SetSpectrum(spectra_[0].data(), n_, fs_, n_, 0.0f, spl, micSensVPa);
    grid = fr_.grid;
    // Harmonic k of a point at f lies at k times f, which must stay below this top. At 48000 Hz
    // and 1/3 octave the top is about 22653 Hz, so c2 counts points below about 11326 Hz, c3 below
    // 7551 and c4 below 5663. Hence c4 <= c3 <= c2, which the exports rely on. SetResolution does
    // not renew the counts.
    const float top = fs_ / 2.0f * std::pow(2.0f, -1.0f / (4.0f * static_cast<float>(Resolution())));
    int* counts[3] = {&c2, &c3, &c4};
    for (int k = 2; k <= 4; ++k)
        *counts[k - 2] = static_cast<int>(
            std::count_if(grid.begin(), grid.end(), [&](float f) { return f < top / static_cast<float>(k); }));
    for (auto* curve : {&magnitude, &d2, &d3, &d4}) curve->assign(kGridPoints, kNoLevel);
    cursor = std::clamp(cursor, 0, kGridPoints - 1);
    recomputePending = true;
    return true;
}

void FrDistModel::SetResolution(int n) {
    if (!IsResolution(n)) return;
    fr_.SetSmoothing(n);
    if (settings) settings->smoothing = n;
    recomputePending = true;
}

int FrDistModel::Resolution() const { return fr_.Smoothing(); }

void FrDistModel::HarmonicBandSmoothing(float* gridPower, int order, int count) const {
    const int points = static_cast<int>(grid.size());
    count = std::clamp(count, 0, points);
    if (count == 0) return;
    const int h = fr_.HalfWidth();
    const float q = FiltBandQ(Resolution());
    // A separate buffer, because later points still need the unsmoothed values of their
    // neighbours.
    std::vector<float> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // d is the grid index the band is centred on: the point itself for order 1, else the
        // harmonic's place. For order 2 and a point at 1000 Hz it is the first point at or above
        // 2000 Hz.
        int d = i;
        if (order > 1 && i < points - h) {
            // The first point at or above order × f, searched below the last
            // half band.
            const float target = static_cast<float>(order) * grid[i];
            d = points - h;
            for (int j = i; j < points - h; ++j)
                if (grid[j] >= target) {
                    d = j;
                    break;
                }
        }
        double sum = 0.0, weights = 0.0;
        // The band is cut off at the ends of the grid. Dividing by the weights actually summed
        // keeps a flat spectrum flat there too: with h = 2, a band centred on point 0 averages
        // three points instead of five.
        for (int j = std::max(0, d - h); j <= std::min(points - 1, d + h); ++j) {
            const double w = FiltBandGain(grid[j], grid[d], q);
            sum += w * gridPower[j];
            weights += w;
        }
        const float v = weights > 0.0 ? static_cast<float>(sum / weights) : 0.0f;
        out[i] = v < kPowerFloor ? kPowerFloor : v;
    }
    std::copy(out.begin(), out.end(), gridPower);
}

float FrDistModel::MagnitudeOffsetDb() const { return FrLevelOffsetDb(n_, spl, unit, micSensVPa); }

void FrDistModel::ComputeCurves() {
    recomputePending = false;
    if (n_ == 0) return;
    std::vector<float> power(static_cast<std::size_t>(n_ / 2 + 1));
    std::vector<float>* curves[4] = {&magnitude, &d2, &d3, &d4};
    const int counts[4] = {kGridPoints, c2, c3, c4};
    // The same offset goes into all four curves, so it cancels in the harmonic minus magnitude
    // differences.
    const float offset = MagnitudeOffsetDb();
    for (int k = 0; k < 4; ++k) {
        std::vector<float>& curve = *curves[k];
        curve.assign(kGridPoints, 0.0f);
        SpecPower(n_, spectra_[k].data(), power.data(), kPowerFloor);
        fr_.SmoothToGrid(power.data(), curve.data(), true);
        HarmonicBandSmoothing(curve.data(), k + 1, counts[k]);
        // Power, hence 10 times the logarithm: 1e-6 becomes -60 dB plus the offset. Past the count
        // the curve does not hold decibels yet and must be overwritten.
        for (int i = 0; i < kGridPoints; ++i) curve[i] = i < counts[k] ? offset + 10.0f * std::log10(curve[i]) : kNoLevel;
        // The harmonics at the fundamental's frequency, where they are drawn.
        if (compensation) compensation->SubtractFromCurve(grid.data(), curve.data(), counts[k]);
    }
    fTb_ = df_;
}

// ---- The graph's rules ----

void FrDistModel::LoadFrom(const FrViewParams& p) {
    // Goes to fr_ directly, since SetResolution would write the value back to the settings.
    fr_.SetSmoothing(p.smoothing);
    // The limits are taken or refused as a pair: 0 and 5000 give 20 and 20000, not 20 and 5000. A
    // NaN fails the comparisons.
    const bool limits = p.freqLow > 0.0f && p.freqHigh > p.freqLow && std::isfinite(p.freqHigh);
    lowFrequency = limits ? p.freqLow : 20.0f;
    highFrequency = limits ? p.freqHigh : 20000.0f;
    magnitudeRange = p.distMagnRange > 0.0f && std::isfinite(p.distMagnRange) ? p.distMagnRange : 80.0f;
    magnitudeTop = std::isfinite(p.distMagnTop) ? p.distMagnTop : 20.0f;
    showD2 = p.showHarmonic2 != 0;
    showD3 = p.showHarmonic3 != 0;
    showD4 = p.showHarmonic4 != 0;
    unit = p.apLevelUnits >= 0 && p.apLevelUnits <= 2 ? p.apLevelUnits : 0;
    timeBandwidth = p.timeBandwidth != 0;
    recomputePending = true;
}

void FrDistModel::FitMagnitude() {
    if (magnitude.empty()) return;
    const float largest = ArrayMax(magnitude.data(), static_cast<int>(magnitude.size()));
    if (std::isfinite(largest))
        magnitudeTop = RoundAxisMax(largest, magnitudeRange / static_cast<float>(Divisions()));
}

void FrDistModel::PrepareDrawing() {
    // The fit reads magnitude, so the curves must be computed first.
    if (recomputePending) ComputeCurves();
    if (fitPending) {
        FitMagnitude();
        fitPending = false;
    }
}

int FrDistModel::Divisions() const { return DbAxisDivisions(magnitudeRange); }

int FrDistModel::FirstPointAtOrAbove(float f) const {
    const auto it = std::find_if(grid.begin(), grid.end(), [f](float g) { return g >= f; });
    return it == grid.end() ? -1 : static_cast<int>(it - grid.begin());
}

int FrDistModel::CursorFromFrequency(float f) {
    const int i = FirstPointAtOrAbove(f);
    if (i >= 0) cursor = i;
    return i;
}

void FrDistModel::ClampCursor() {
    const int last = std::max(static_cast<int>(grid.size()) - 1, 0);
    cursor = std::clamp(cursor, 0, last);
    // Must precede the first grid[cursor], which an empty grid does not have.
    if (grid.empty()) return;
    // Above every point the cursor goes to the last one.
    auto moveTo = [&](float f) {
        const int i = FirstPointAtOrAbove(f);
        cursor = i >= 0 ? i : last;
    };
    // Later tests override earlier ones, so the frequency limits win over the time-bandwidth
    // limit.
    if (timeBandwidth && fTb_ > grid[cursor]) moveTo(fTb_);
    if (lowFrequency > grid[cursor]) moveTo(lowFrequency);
    if (highFrequency < grid[cursor]) moveTo(highFrequency);
}

int FrDistModel::FirstDrawnPoint() const {
    if (!timeBandwidth) return 0;
    return std::max(FirstPointAtOrAbove(fTb_), 0);
}

bool FrDistModel::ShiftValueAxis(int s) {
    // The step works on a copy, and of the result the top alone is taken over; ZoomValueAxis takes
    // the range alone.
    DbAxis axis{magnitudeTop, magnitudeRange, Divisions()};
    if (!DbAxisShift(axis, s)) return false;
    magnitudeTop = axis.top;
    return true;
}

bool FrDistModel::ZoomValueAxis(int z) {
    DbAxis axis{magnitudeTop, magnitudeRange, Divisions()};
    if (!DbAxisZoom(axis, z)) return false;
    magnitudeRange = axis.range;
    if (settings) settings->distMagnRange = magnitudeRange;
    return true;
}

bool FrDistModel::StepLowFrequency(int d) {
    // The :: selects the free function; without it the member of the same name would hide it.
    if (!::StepLowFrequency(lowFrequency, highFrequency, d)) return false;
    if (settings) settings->freqLow = lowFrequency;
    return true;
}

bool FrDistModel::StepHighFrequency(int d) {
    if (!::StepHighFrequency(lowFrequency, highFrequency, d)) return false;
    if (settings) settings->freqHigh = highFrequency;
    return true;
}

std::string FrDistModel::Title() const {
    std::string unitText = "dB V/V";
    if (spl) unitText = unit == 1 ? "dB re 20uPa/2.83V" : unit == 2 ? "dB re 1Pa/V" : "dB re 20uPa/V";
    return "FR Magnitude " + unitText + " (smoothed 1/" + std::to_string(Resolution()) + " oct)";
}

std::string FrDistModel::ValueLabel(float v) const {
    return magnitudeRange >= 10.0f ? FrFormat(v, 6, 1) : FrFormat(v, 7, 2);
}

std::string FrDistModel::Readout() const {
    if (grid.empty() || magnitude.empty()) return {};
    const auto c = static_cast<std::size_t>(std::clamp(cursor, 0, static_cast<int>(grid.size()) - 1));
    return "Freq: " + FrFormat(grid[c], 0, 1) + " Hz, Magn:" + FrFormat(magnitude[c], 0, 2) + " dB ";
}

std::string FrDistModel::HarmonicReadout() const {
    if (magnitude.empty() || cursor < 0 || cursor >= static_cast<int>(magnitude.size())) return {};
    const auto c = static_cast<std::size_t>(cursor);
    std::string s;
    // Levels are relative to the main response: D2 at 40 dB under a magnitude of 90 dB reads
    // -50.00 dB.
    if (cursor < c2 && showD2) s += "D2:" + FrFormat(d2[c] - magnitude[c], 0, 2) + " dB, ";
    if (cursor < c3 && showD3) s += "D3:" + FrFormat(d3[c] - magnitude[c], 0, 2) + " dB, ";
    if (cursor < c4 && showD4) s += "D4:" + FrFormat(d4[c] - magnitude[c], 0, 2) + " dB";
    return s;
}

// ---- Exports ----

std::string FrDistModel::TextExport() const {
    std::string out = "Frequency(Hz)   Magn(dB)\t    D2(dB)\t    D3(dB)\t    D4(dB)\r\n";
    for (std::size_t i = 0; i < grid.size() && i < magnitude.size(); ++i) {
        const int p = static_cast<int>(i);
        const float m = magnitude[i];
        out += FrFormat(grid[i], 9, 3) + "\t" + FrFormat(m, 8, 2);
        // Columns drop out from the right because c4 <= c3 <= c2, so the remaining ones keep their
        // places.
        if (p < c2) out += "\t" + FrFormat(d2[i] - m, 8, 2);
        if (p < c3) out += "\t" + FrFormat(d3[i] - m, 8, 2);
        if (p < c4) out += "\t" + FrFormat(d4[i] - m, 8, 2);
        out += "\r\n";
    }
    return out;
}

std::string FrDistModel::CsvExport(int separatorChar) const {
    std::string out;
    auto add = [&](std::string line) {
        CsvLocalizeNumber(line, separatorChar);
        out += line;
        out += "\r\n";
    };
    add("Frequency(Hz), Magn(dB), D2(dB), D3(dB), D4(dB)");
    for (std::size_t i = 0; i < grid.size() && i < magnitude.size(); ++i) {
        const int p = static_cast<int>(i);
        const float m = magnitude[i];
        std::string line = FrFormat(grid[i], 9, 3) + ", " + FrFormat(m, 8, 2);
        // The smallest count is tested first. With c4 = 500, c3 = 530 and c2 = 560, point 540 gets
        // D2 and two dashes.
        if (p < c4)
            line += ", " + FrFormat(d2[i] - m, 8, 2) + ", " + FrFormat(d3[i] - m, 8, 2) + ", " + FrFormat(d4[i] - m, 8, 2);
        else if (p < c3)
            line += ", " + FrFormat(d2[i] - m, 8, 2) + ", " + FrFormat(d3[i] - m, 8, 2) + ", -";
        else if (p < c2)
            line += ", " + FrFormat(d2[i] - m, 8, 2) + ", - , -";
        else
            line += ", -, -, -";
        add(line);
    }
    return out;
}

bool FrDistModel::ExportText(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, TextExport());
}

bool FrDistModel::ExportCsv(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, CsvExport(SorvDecimalSeparatorGet()));
}

// ---- Setup values ----

FrDistParValues FrDistParFromGraph(const FrDistModel& g, const FrViewParams& s) {
    FrDistParValues v;
    // Whole hertz: a limit of 20.6 is offered as 20, and applying the values unchanged then sets
    // the graph to 20.
    v.high = TruncatedHz(g.highFrequency);
    v.low = TruncatedHz(g.lowFrequency);
    v.magRange = g.magnitudeRange;
    v.magTop = g.magnitudeTop;
    v.timeBandwidth = g.timeBandwidth;
    v.thickLine = s.thickLine != 0;
    v.showD2 = g.showD2;
    v.showD3 = g.showD3;
    v.showD4 = g.showD4;
    return v;
}

FrDistParValues FrDistParDefaults(const FrViewParams& d) {
    FrDistParValues v;
    v.high = TruncatedHz(d.freqHigh);
    v.low = TruncatedHz(d.freqLow);
    v.magRange = d.distMagnRange;
    v.magTop = d.distMagnTop;
    v.timeBandwidth = d.timeBandwidth != 0;
    v.thickLine = d.thickLine != 0;
    v.showD2 = d.showHarmonic2 != 0;
    v.showD3 = d.showHarmonic3 != 0;
    v.showD4 = d.showHarmonic4 != 0;
    return v;
}

void FrDistParViewAll(FrDistParValues& v, float binWidth, float sampleRate) {
    // At 48000 Hz with 2.93 Hz bins this gives 2 to 23997; at 192000 Hz the upper end is held at
    // 50000.
    v.low = std::max(TruncatedHz(binWidth), 1);
    v.high = std::min(TruncatedHz(sampleRate / 2.0f - binWidth), 50000);
}

void FrDistParStore(const FrDistParValues& v, FrViewParams& s) {
    s.distMagnTop = v.magTop;
    s.distMagnRange = v.magRange;
    // Low 500 with high 100 leaves the stored pair alone, while the other fields are still taken.
    if (v.low < v.high) {
        s.freqLow = static_cast<float>(v.low);
        s.freqHigh = static_cast<float>(v.high);
    }
    s.timeBandwidth = v.timeBandwidth ? 1 : 0;
    s.thickLine = v.thickLine ? 1 : 0;
    s.showHarmonic2 = v.showD2 ? 1 : 0;
    s.showHarmonic3 = v.showD3 ? 1 : 0;
    s.showHarmonic4 = v.showD4 ? 1 : 0;
}

// No recomputation is marked, since axis, limits and show flags leave the curves unchanged.
// thickLine has no place in the model, so the caller renews the pens and redraws.
void FrDistParApply(const FrDistParValues& v, FrDistModel& g) {
    g.magnitudeTop = v.magTop;
    g.magnitudeRange = v.magRange;
    if (v.low < v.high) {
        g.lowFrequency = static_cast<float>(v.low);
        g.highFrequency = static_cast<float>(v.high);
    }
    g.showD2 = v.showD2;
    g.showD3 = v.showD3;
    g.showD4 = v.showD4;
    g.timeBandwidth = v.timeBandwidth;
}
