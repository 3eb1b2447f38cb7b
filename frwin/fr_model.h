// The smoothed frequency response without a window: a packed spectrum kept
// as a copy, projected onto a log-spaced grid and smoothed to 1/n octave as
// magnitude, phase (measured, minimum or excess; unwrapped and wrapped) or
// group delay, and the graph's rules that need no window: value-axis
// divisions, auto-fit, shift and zoom of the phase and group-delay axes,
// cursor placement, cutting the curve and the time-bandwidth limit.
//
// SmoothToGrid, BandWeightedSmoothing and AverageOnGrid work for any per-bin
// source and FFT length, so the distortion graph shares them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class CFrCompCurve;
struct FrViewParams;

class FrModel {
public:
    static constexpr int kGridPoints = 720;

    // 1/n octave: 1, 2, 3, 6, 9, 12, 24 (any other n: 3). Marks the curve for recomputation
    // (not in relative-level mode); the grid stays as it was made.
    void SetSmoothing(int n);
    int Smoothing() const { return smoothing_; }

    // A new spectrum (n packed floats of the forward FFT, n a power of two)
    // with its gate: level offset 0, a new grid, the curve marked. A negative
    // n, or n values without an array, is refused (false) and changes nothing.
    bool SetSpectrum(const float* packed, int n, float sampleRate, int gatedLength, float delayMs, bool spl,
                     float micSensVPa);
    // After a repeated measurement: the same FFT length, gate and units, a new
    // sample rate and n values; level offset 0, a new grid, the curve marked.
    void UpdateSpectrum(const float* packed, float sampleRate);

    // pointCount frequencies from df·2^(1/4n) (at least 0.5 Hz) to
    // fs/2·2^(−1/4n); every curve is sized to the grid.
    void MakeLogGrid();
    // Projects a per-bin source (FftLength()/2 values) onto the grid:
    // Akima interpolation where the grid is denser than two bins, band means
    // beyond. Power mode interpolates levels (floored at −340 dB).
    void SmoothToGrid(const float* perBin, float* onGrid, bool powerMode) const;
    // The 1/n-octave band-weighted mean of grid powers; 0 becomes 1e-30.
    void BandWeightedSmoothing(float* gridPower) const;
    // The plain mean over the same half-width (fewer terms at the ends).
    void AverageOnGrid(float* gridValues) const;
    // Half-width of a 1/n-octave band in grid points.
    int HalfWidth() const;
    // First grid point averaged over a band of bins (pointCount when all are
    // interpolated).
    int FirstBandPoint() const;

    // 20·log10(N) with the SPL reference and the level offset.
    float MagnitudeOffsetDb() const;
    void ComputeMagnitude();
    void ComputePhase();
    void ComputeGroupDelay();

    int pointCount = kGridPoints, phaseKind = 0, splReference = 0;
    bool excessGroupDelay = false;
    float phaseDelayMs = 0, levelOffset = 0, timeBandwidthLimit = 0;
    std::vector<float> grid, magnitude, unwrappedPhase, wrappedPhase, groupDelay;
    // Subtracted from the magnitude at the grid frequencies when set (the
    // compensation switch is on).
    CFrCompCurve* compensation = nullptr;

    int FftLength() const { return n_; }
    float SampleRate() const { return fs_; }
    float BinWidth() const { return df_; }
    int GatedLength() const { return gated_; }
    bool Spl() const { return spl_; }
    bool HasSpectrum() const { return n_ > 0; }

    // ---- The graph's rules ----
    // Plot types: 1 magnitude, 2 phase, 3 magnitude and phase, 4 group delay.
    int plotType = 1;
    bool unwrap = false;
    bool timeBandwidth = false;  // curves begin at the limit instead of the bar
    bool relativeLevel = false;  // set by the overlay subtraction
    bool fitMagnitudePending = true, fitPhasePending = true, fitGroupDelayPending = true;
    bool recomputePending = true;
    int cursor = 0;
    float lowFrequency = 20.0f, highFrequency = 20000.0f;
    float magnitudeTop = 20.0f, magnitudeRange = 50.0f;
    float phaseTop = 180.0f, phaseRange = 360.0f;  // the pair of the unwrap mode
    float groupDelayTop = 50.0f, groupDelayRange = 100.0f;
    // Where axis changes are stored (theFrViewParams); none when null.
    FrViewParams* settings = nullptr;

    // Axes, flags and plot type from the settings record (the phase pair of
    // its unwrap flag).
    void LoadFrom(const FrViewParams& p);
    // The phase pair of the current unwrap mode from the settings record.
    void TakePhaseAxis(const FrViewParams& p);

    // The drawing's first steps: relative-level mode, the delay for phase
    // estimation (a new one marks the curve) and the recomputation of the
    // plot type's curves; then the pending auto-fit of the main axis.
    void PrepareCurves(float currentDelayMs);
    void ApplyPendingFit();

    // Horizontal divisions of the value axis.
    int Divisions() const;
    float MagnitudeBottom() const { return magnitudeTop - magnitudeRange; }
    // Top of the right-hand phase axis of type 3 (from −180° at 90° per division).
    float RightPhaseTop() const;
    // The labelled values of the right-hand phase axis: −180 up to +180.
    std::vector<float> RightPhaseLabels() const;

    void FitMagnitude();
    void FitPhase();
    void FitGroupDelay();
    void FitVertical();  // of the plot type
    // s ≥ 0 and z ≥ 0 are the downward directions. True when an axis changed.
    bool ShiftValueAxis(int s);
    bool ZoomValueAxis(int z);
    bool StepLowFrequency(int d);
    bool StepHighFrequency(int d);

    // The first grid point at or above f; pointCount when there is none.
    int FirstPointAtOrAbove(float f) const;
    // cursor = the first point at or above f; nothing when none.
    void SetCursorAtFrequency(float f);
    // The cursor moved above the time-bandwidth limit (flag on) and into the
    // frequency axis.
    void ClampCursor();
    // First point drawn: the limit's point with the flag on, else 0.
    int FirstDrawnPoint() const;
    // The bar of the limit along the bottom: when the flag is off and the low
    // axis limit lies below the time-bandwidth limit.
    bool ShowsLimitBar() const { return !timeBandwidth && lowFrequency < timeBandwidthLimit; }

    // Cut every curve and the grid at the same points; false when the cursor
    // does not allow it.
    bool CutAboveCursor();
    bool CutBelowCursor();

    // The box front's low-frequency step (shell/ui/box_diffraction.h) added to
    // the magnitude and, in plot type 3, to the wrapped phase (kept within
    // −180 … 180); false and no change in plot types 2 and 4.
    bool AddBaffleStep(float sizeMetres, int boxForm);

    // ---- Exports of the curve as drawn (fr_export_model.cpp) ----
    // CR LF lines, numbers in the C locale.
    std::string TextExport() const;                  // stf.txt
    std::string CsvExport(int separatorChar) const;  // frs.csv, every line through CsvLocalizeNumber
    std::string FrdExport() const;                   // magph.frd: frequency, magnitude, wrapped phase
    // Written atomically; false when the file cannot be written (nothing is left).
    bool ExportText(const std::filesystem::path& path) const;
    bool ExportCsv(const std::filesystem::path& path) const;  // the program's CSV separator
    bool ExportFrd(const std::filesystem::path& path) const;

    // ---- Overlays and targets (fr_overlays.h holds the arrays) ----
    // Names new overlays (the graph's source name).
    std::string sourceName;
    // A new overlay of points first … end − 1 of DisplayedCurve(), appended
    // to the plot type's array; false when the range is empty or outside
    // the curve.
    bool AddOverlay(int first, int end);
    // The overlay at index by the whole current curve, keeping its colour.
    bool ReplaceOverlay(int index);
    bool DeleteLastOverlay();
    bool DeleteAllOverlays();
    // False with the refusal's message; false with "" when the cursor leaves
    // nothing to merge. A subtraction leaves the relative-level mode on and
    // the magnitude's auto-fit pending.
    bool SubtractOverlay(std::string& message);
    bool SubtractFromOverlay(std::string& message);
    bool MergeOverlayBelowCursor(std::string& message);
    bool MergeOverlayAboveCursor(std::string& message);
    bool PowerAverageOverlays(std::string& message);
    // pointCount values at the grid; nothing in plot type 4.
    bool AddTargetFromFilter(const float* magnitudeDb, const float* phaseDeg);
    bool AddTargetFromFile(const float* freq, const float* magnitudeDb, const float* phaseDeg, int count);
    bool DeleteTargets();

    // The curve of the main axes: magnitude, phase (unwrapped or wrapped) or
    // group delay.
    const std::vector<float>& DisplayedCurve() const;
    float ValueTop() const;
    float ValueRange() const;
    std::string Title() const;
    std::string RightTitle() const;  // type 3
    std::string ValueLabel(float v) const;
    std::string Readout() const;

private:
    void StorePhaseAxis();
    void Resize();

    std::vector<float> spectrum_;
    int n_ = 0;
    float fs_ = 0.0f, df_ = 0.0f;
    int gated_ = 0;
    bool spl_ = false;
    float micSens_ = 1.0f;
    int smoothing_ = 3;
};

// "%w.df" in the C locale, right-aligned.
std::string FrFormat(float v, int width, int decimals);
// "%E" in the C locale: six decimals, an upper-case E, at least two exponent digits.
std::string FrFormatExp(double v);
// Grid lines of a log frequency axis from low to high: decades (major) and
// 2 … 9 times each decade, with the values that carry a label (decades, and
// 2 and 5 when dense).
struct FrFrequencyLine {
    float f;
    bool major;
    bool labelled;
};
std::vector<FrFrequencyLine> FrFrequencyLines(float low, float high, bool dense);
// Dense labels: low at least 1 Hz, high/low at most 20000, a plot at least 300
// pixels wide and the setting on.
bool FrDenseLabels(float low, float high, int plotWidth, bool setting);
