// The unsmoothed DFT frequency response: from the packed N-point spectrum of a
// gated impulse response, bin by bin, the magnitude in dB (with the level
// offset of the chosen units and the microphone compensation), the phase in
// degrees with the delay for phase estimation removed, and the group delay in
// ms; the axes of the graph that shows them with their fits and operations,
// the curve's bin range, the cursor and the mouse pick; the text and CSV
// exports. Window-free: CDftFrView draws it and maps the mouse.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct FrViewParams;
class CFrCompCurve;

class DftFrModel {
public:
    // Plotted quantities.
    enum Quantity { kMagnitude = 1, kPhase = 2, kMagnitudeAndPhase = 3, kGroupDelay = 4 };

    // The axes, limits, unit, quantity and time-bandwidth flag start from
    // `settings` (when given, the record the axis operations write back to;
    // quantity 0 counts as magnitude), else from the defaults below.
    explicit DftFrModel(FrViewParams* settings = nullptr);

    // A new spectrum: N, the gated length G, the delay, the SPL flag and the
    // microphone sensitivity; the arrays sized (and zeroed) for N; recompute.
    void SetSpectrum(const float* packed, int n, float sampleRate, int gatedLength, float delayMs, bool spl,
                     float micSensVPa);
    // After a repeated measurement: the N values of the new spectrum, its rate
    // and gated length; N stays; recompute.
    void UpdateSpectrum(const float* packed, float sampleRate, int gatedLength);

    // The level offset of the magnitude: 20 log10 N, and with SPL the
    // microphone's reference for the unit.
    float MagnitudeOffsetDb() const;
    // Bin 0 is the DC level (same offset), bins 1 … N/2 − 1 the levels; the
    // compensation, when one is set and in use, is subtracted at every bin.
    void ComputeMagnitude();
    // Degrees, bins 1 … N/2 − 1 with the delay removed, bin 0 = 0; the phase
    // axis is reset to −180 … 180.
    void ComputePhase();
    // ms relative to the delay, bins 0 … N/2 − 1.
    void ComputeGroupDelay();
    void FitMagnitude();
    void FitPhase();
    void FitGroupDelay();
    // The Fit button: the axis of the plotted quantity.
    void Fit();

    // What a drawing does first: takes the stored delay (recomputing when it
    // changed), computes what the quantity shows, the divisions and the axis
    // of the quantity (its first fit or set-up, else bottom = top − range).
    void PrepareDrawing(float storedDelayMs);
    // 8, 9 or 7 for the magnitude ranges that divide so, else 10.
    int UpdateDivisions();

    // The curve's bins: from FirstBin() to EndBin() − 1.
    int FirstBin() const;
    int EndBin() const;
    int PhaseOverlayFirstBin() const;
    // The cursor inside the curve's bins (and above the low limit).
    void ClampCursor();
    // Valid keyboard cursor positions: Right stops at N/2 − 2.
    int CursorCount() const { return n_ / 2 - 1; }
    // The cursor under the mouse at log10 frequency `worldX`: columnOf maps a
    // log10 frequency to its pixel column, logFreqAt a column to its log10
    // frequency, as the graph draws. Within the clicked column it takes the
    // bin of the largest magnitude (absolute phase for the phase; the group
    // delay too goes by the magnitude), the first of equal ones.
    int PickCursor(double worldX, const std::function<int(double)>& columnOf,
                   const std::function<double(int)>& logFreqAt) const;

    // Axis operations of the graph (the spins, keys and wheel).
    void VerticalShift(int s);
    void VerticalZoom(int z);
    void LowFrequencyStep(int d);
    void HighFrequencyStep(int d);

    // Texts of the drawing.
    std::string Title() const;
    // A number of the shown axis: "%6.1f" (magnitude ranges below 2 dB
    // "%6.2f"), phase "%6.1f", group delay "%8.Nf" with N by the range.
    std::string AxisLabel(float value) const;
    // A number of the magnitude-and-phase view's phase axis ("%6.1f").
    static std::string PhaseAxisLabel(float degrees);
    std::string ReadOut() const;       // "Cursor: …"
    // The array shown (the magnitude for 1 and 3).
    const std::vector<float>& Shown() const;
    // The lower and upper end of the shown axis.
    float Bottom() const;
    float Top() const;

    // dtf.txt and dft.csv of the shown quantity: bins 0 … N/2 − 1, C-locale
    // numbers, CR LF; the CSV lines localised to the CSV separator. False
    // (and nothing written) when the file cannot be created.
    bool ExportText(const std::filesystem::path& path) const;
    bool ExportCsv(const std::filesystem::path& path) const;
    std::string TextExport() const;
    std::string CsvExport(int separatorChar) const;

    int N() const { return n_; }
    float SampleRate() const { return fs_; }
    float BinWidth() const { return df_; }
    float TimeBandwidthLimit() const { return fTb_; }
    int GatedLength() const { return gated_; }

    // Set by the window; read by the computations.
    int quantity = 1, unit = 0;
    float delayMs = 0;
    bool spl = false;
    float micSensVPa = 1.0f;
    bool timeBandwidth = false;
    CFrCompCurve* compensation = nullptr;  // applied when set, loaded and switched on

    // Axes and limits.
    float low = 20, high = 20000;
    float magRange = 50, magTop = 20, magBottom = -30;
    float phaseRange = 360, phaseTop = 180, phaseBottom = -180;
    float gdRange = 100, gdTop = 50, gdBottom = -50;
    int divisions = 10;
    int cursor = 0;
    bool recompute = true, magnitudeFitPending = true, phaseSetupPending = true, groupDelayFitPending = true;

    std::vector<float> spectrum;                // N packed values
    std::vector<float> magnitude, phase, groupDelay;  // N, N/2 + 1, N

private:
    float DivisionSize() const { return magRange / static_cast<float>(divisions); }
    void ShiftPhase(int s);
    void ShiftGroupDelay(int s);
    void ZoomPhase(int z);
    void ZoomGroupDelay(int z);
    float ComparedValue(int bin) const;
    // An axis at its first showing fitted (magnitude, group delay) or set up
    // (phase), afterwards bottom = top - range.
    void SettleMagnitudeAxis();
    void SettlePhaseAxis();
    void SettleGroupDelayAxis();

    FrViewParams* settings_;
    int n_ = 0, gated_ = 0;
    float fs_ = 0, df_ = 0, fTb_ = 0;
};

// The level offset of a magnitude from an N-point packed spectrum: 20·log10 N
// and, with SPL (a microphone), the reference of the unit: 0 dB re 20 µPa/V,
// 1 dB re 20 µPa/2.83 V, 2 dB re 1 Pa/V. A sensitivity that is not a positive
// number counts as 1 V/Pa.
float FrLevelOffsetDb(int n, bool spl, int unit, float micSensVPa);

// The values of the graph setup dialog (CDftFrPar) and their steps.
struct DftFrParValues {
    int high = 20000, low = 20;
    float magRange = 50, magTop = 20;
    bool timeBandwidth = false;
    float phaseTop = 180, phaseRange = 360;
    float gdTop = 50, gdRange = 100;
};

// Field ranges.
inline constexpr int kDftParHighMin = 10, kDftParHighMax = 100000, kDftParLowMin = 1, kDftParLowMax = 50000;
inline constexpr float kDftParMagRangeMin = 0.1f, kDftParMagRangeMax = 200, kDftParMagTopLimit = 300;
inline constexpr float kDftParPhaseTopLimit = 720, kDftParPhaseRangeMin = 1, kDftParPhaseRangeMax = 720;
inline constexpr float kDftParGdTopLimit = 100000, kDftParGdRangeMin = 0.001f, kDftParGdRangeMax = 100000;

// Which groups of fields the plotted quantity enables.
struct DftFrParEnabled {
    bool magnitude, phase, groupDelay;
};
DftFrParEnabled DftFrParFieldsFor(int quantity);
// At opening: the settings, the magnitude top from the graph; limits truncated.
DftFrParValues DftFrParFromSettings(const FrViewParams& settings, float graphMagTop);
// "Default": every field from the defaults record.
DftFrParValues DftFrParDefaults(const FrViewParams& defaults);
// "View all": low = the bin width (at least 1), high = fs / 2 − bin width (at most 50,000).
void DftFrParViewAll(DftFrParValues& v, float binWidth, float sampleRate);
// Update and OK: into the settings (the limits only when low < high).
void DftFrParStore(const DftFrParValues& v, FrViewParams& settings);
// Update, and the window after OK: into the graph's model likewise.
void DftFrParApply(const DftFrParValues& v, DftFrModel& model);
