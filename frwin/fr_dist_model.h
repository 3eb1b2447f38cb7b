// The frequency response with harmonic distortions of a log-sweep impulse
// response, without its window. A log sweep puts the response of the k-th
// harmonic a fixed time ahead of the main response; four windows of N samples
// (the main response, the 2nd, 3rd and 4th harmonic, placed by
// FrDistParams::ComputeHarmonicWindows) are transformed once, projected onto
// the smoothed response's 720-point log grid and smoothed to 1/n octave, each
// harmonic around k times the grid frequency, so that it is plotted at the
// frequency of the fundamental that produced it. The graph's rules that need no
// window (divisions, fit, axis steps, cursor, titles, read-outs) and the two
// exports are here too; CFrDistView draws it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frwin/fr_model.h"

class CFrCompCurve;
struct FrDistParams;
struct FrViewParams;
struct PirParams;

class FrDistModel {
public:
    static constexpr int kGridPoints = 720;

    // N = windows.analysisLength samples from each of the four window starts,
    // transformed once; the grid at the smoothing then in force; SPL flag and
    // sensitivity from the header. False, nothing changed, when a window
    // leaves the samples or N < 16 (or is not a power of two).
    bool SetSpectrum(const PirParams& header, const float* samples, const FrDistParams& windows);
    // 1, 2, 3, 6, 9, 12, 24 (written to the settings' smoothing): the curves
    // are marked, the grid stays. Another value changes nothing.
    void SetResolution(int n);
    int Resolution() const;
    // The 1/n-octave band power of the order-th harmonic around order times
    // each grid frequency, for the first `count` points (order 1: around the
    // point itself); results below 1e-30 become 1e-30.
    void HarmonicBandSmoothing(float* gridPower, int order, int count) const;
    float MagnitudeOffsetDb() const;
    // The four curves in dB: magnitude over the grid, D2, D3, D4 over their
    // first c2, c3, c4 points (the rest -200 dB); the compensation, when set,
    // is subtracted at the grid frequencies. Clears recomputePending.
    void ComputeCurves();
    // top = the largest magnitude rounded up to a division.
    void FitMagnitude();
    // What a drawing does first: the marked recomputation, then the pending fit.
    void PrepareDrawing();
    int Divisions() const;
    float MagnitudeBottom() const { return magnitudeTop - magnitudeRange; }
    // The first grid point at or above f; -1 above the grid.
    int FirstPointAtOrAbove(float f) const;
    // The first point at or above f becomes the cursor; -1 (no change) above the grid.
    int CursorFromFrequency(float f);
    // Into 0 … 719, above f_tb with the flag on, then into the frequency limits.
    void ClampCursor();
    // The first point at or above f_tb with the flag on, else 0.
    int FirstDrawnPoint() const;
    // The spins and keys: s ≥ 0 and z ≥ 0 are the downward directions, d as
    // StepLowFrequency / StepHighFrequency. True when the axis changed. The
    // zoom writes the settings' distortion range, the shift nothing, the
    // frequency steps the shared limits.
    bool ShiftValueAxis(int s);
    bool ZoomValueAxis(int z);
    bool StepLowFrequency(int d);
    bool StepHighFrequency(int d);

    std::string Title() const;
    // A label of the magnitude axis: "%6.1f", below a 10 dB range "%7.2f".
    std::string ValueLabel(float v) const;
    std::string Readout() const;          // "Freq: %.1f Hz, Magn:%.2f dB "
    std::string HarmonicReadout() const;  // "D2:%.2f dB, D3:%.2f dB, D4:%.2f dB", valid and shown ones
    // mag-dist.txt and mag-dist.csv: all grid points, the D columns as
    // harmonic minus magnitude, CR LF, C-locale numbers (CSV lines localised
    // to the separator). False, nothing written, when the file cannot be.
    std::string TextExport() const;
    std::string CsvExport(int separatorChar) const;
    bool ExportText(const std::filesystem::path&) const;
    bool ExportCsv(const std::filesystem::path&) const;  // the program's CSV separator
    int FftLength() const { return n_; }
    float SampleRate() const { return fs_; }
    float BinWidth() const { return df_; }
    float TimeBandwidthLimit() const { return fTb_; }
    bool HasSpectrum() const { return n_ > 0; }

    // Smoothing, limits, the distortion graph's axis, the show flags, the
    // unit and the time-bandwidth flag from the settings record.
    void LoadFrom(const FrViewParams& p);

    int unit = 0, cursor = 0, c2 = 0, c3 = 0, c4 = 0;
    bool spl = false, showD2 = true, showD3 = true, showD4 = true, timeBandwidth = false;
    bool recomputePending = true, fitPending = true;
    float micSensVPa = 1.0f;
    float lowFrequency = 20, highFrequency = 20000, magnitudeTop = 20, magnitudeRange = 80;
    std::vector<float> grid, magnitude, d2, d3, d4;  // 720 points; levels in dB
    CFrCompCurve* compensation = nullptr;             // subtracted when set
    FrViewParams* settings = nullptr;                 // where the axis steps are stored

private:
    // The smoothed response's grid, projection and band half-width.
    FrModel fr_;
    std::vector<float> spectra_[4];  // packed: main, 2nd, 3rd, 4th harmonic
    int n_ = 0;
    float fs_ = 0, df_ = 0, fTb_ = 0;
};

// The values of the setup dialog (CFrDistParamsDlg) and its steps.
struct FrDistParValues {
    int high = 20000, low = 20;
    float magRange = 80, magTop = 20;
    bool timeBandwidth = false, thickLine = false, showD2 = true, showD3 = true, showD4 = true;
};

// Field ranges.
inline constexpr int kFrDistParHighMin = 10, kFrDistParHighMax = 100000, kFrDistParLowMin = 1,
                     kFrDistParLowMax = 50000;
inline constexpr float kFrDistParRangeMin = 0.1f, kFrDistParRangeMax = 200, kFrDistParTopLimit = 300;

// At opening: the graph's limits (whole numbers), axis and flags; the thick pen from the settings.
FrDistParValues FrDistParFromGraph(const FrDistModel& graph, const FrViewParams& settings);
// "Default": every field from the defaults record.
FrDistParValues FrDistParDefaults(const FrViewParams& defaults);
// "View all": low = the bin width (at least 1), high = fs / 2 − bin width (at most 50,000).
void FrDistParViewAll(FrDistParValues& v, float binWidth, float sampleRate);
// Update and OK: into the settings (the limits only when low < high).
void FrDistParStore(const FrDistParValues& v, FrViewParams& settings);
// Update, and the window after OK: into the graph likewise.
void FrDistParApply(const FrDistParValues& v, FrDistModel& graph);
