// The spectrum analyser's processing, without a window: block intake,
// averaging, levels in dB FS, dB (V, SPL) or PSD on a linear, logarithmic,
// octave-smoothed or octave-band axis, the overlay's curve, and the RMS and
// distortion read-outs. The analyser view and the transient-spectrum window
// are thin over it. GUI thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analyzer/overlay_record.h"
#include "analyzer/rt_graph_rules.h"
#include "dsp/bands.h"
#include "shell/core/sorv_records.h"

// Largest FFT size of the real-time views: the arrays are made for it once.
inline constexpr int kVamMaxFftSize = 131072;

class VamModel {
public:
    // settings: the view's copy of theVamViewParams; overlay: the view's
    // overlay record (may be null).
    VamModel(const VamViewParams& settings, CSpectrumOverlay* overlay);

    // One block of the real-time loop: left and right are the packed spectra
    // of the two channels (FFT size of setup). Restarts the average on a reset
    // request or when averaging type, FFT size or sample rate change; with
    // newData averages, computes the read-outs and levels and returns true.
    // A block with an FFT size other than a power of two from 4 to
    // kVamMaxFftSize, or without a sample rate, is not processed.
    bool ProcessBlock(const AnalyzerSetup& setup, const AcqInfo& acq, const GenParams& gen, const float* left,
                      const float* right, bool newData);
    // Reset: the next block starts a new average.
    void OnReset();
    // Averages the packed spectrum of size fftSize into the power array.
    void AveragePower(const float* spectrum);
    // dB added to 10·log10 of every power value (window correction, level
    // reference, microphone or dBu, PSD).
    float LevelOffset() const;
    // The same for the overlay, from the references stored with it.
    float OverlayLevelOffset() const;
    // Level curve (or band levels) from the power array, and the overlay's curve.
    void ComputeLevels();
    void ComputeOverlayLevels();
    // A new spectrum's levels: ComputeLevels for the present axis and
    // fraction (remembered as computed); cursors beyond its bins go to 0.
    void ComputeLevelsForNewSpectrum();
    // RMS level and the distortion values and texts for the generator signal.
    void ComputeReadouts(const GenParams& gen);
    // "RMS = %+6.1f dBV" and its siblings, for a total level in dB.
    std::string FormatRmsText(double level) const;
    // "Left  Avg:3", "Right Avg:Exp" and so on.
    std::string ChannelText() const;

    // ---- The graph's rules (level and frequency axes of params) ----

    // Divisions of the level axis for the range (7, 8, 9 or 10) and dB per division.
    void UpdateDivisions();
    // The top that shows the maximum level: the present top while the maximum
    // lies in its first division, else the maximum rounded up.
    float FitTop() const;
    // Fit graph top: the top fitted, at most 200, the bottom kept at -200 or
    // above; the top is written to the record.
    void FitGraphTop();
    // At the paint after the second processed block the top is fitted once;
    // otherwise only the bottom follows the top and range.
    void AutoFitTop();
    // The four step operations of the axis bar, keys and wheel.
    void StepLevelTop(int direction);
    void StepLevelRange(int direction);
    void StepFreqLow(int direction);
    void StepFreqHigh(int direction);
    // The cursor under pixel column x: the highest bin under the columns x-1 … x+1.
    void PickPeakLinear(int x, const VamXMapping& map);
    void PickPeakLog(int x, const VamXMapping& map);
    // Bins drawn on a per-bin axis for a curve of n points at rate: first i0, end i1 (excluded).
    void BinRange(int n, float rate, int& i0, int& i1) const;
    // The difference curve is drawn: an overlay of kind 0 or 1 with the
    // spectrum's size and rate, and the flag on.
    bool DifferenceShown(int differenceFlag) const;
    // "Spectrum magnitude dBV", "Spectral density dBV/sqrt(Hz) (1/3 oct)" and so on.
    std::string AxisTitle() const;
    // Copies the record's scaling, units, weighting and read-out switches into
    // the view's settings (a new scaling refits the top at the next paint),
    // then recomputes levels and read-outs.
    void ApplyScaling(const VamViewParams& record, const GenParams& gen);
    // Overlay > Set as overlay: the power spectrum into the overlay record with
    // the references it needs, then the levels; false without spectrum or record.
    bool SetAsOverlay();

    // The text and CSV exports of the curve on the present axis; false when
    // the file cannot be written (nothing is left behind).
    bool ExportText(const std::filesystem::path& path) const;
    bool ExportCsv(const std::filesystem::path& path) const;
    std::string ExportContent(bool csv) const;

    int divisions = 10;
    float dbPerDivision = 14.0f;
    float levelBottom = -140.0f;
    int cursorLin = 0, cursorLog = 0;
    // Where the settings persist (theVamViewParams); null: nowhere.
    VamViewParams* record = nullptr;

    VamViewParams params;  // the view's own copy of the settings
    CSpectrumOverlay* overlay = nullptr;

    std::vector<float> power, levels;  // fftSize/2 used; levels[1 … fftSize/2 − 1]
    FracOctaveBands bands, overlayBands;
    double rmsLevel = -200, thdN = 0, thd = 0, imd = 0, tdN = 0;
    std::string thdnText, thdText, imdText;
    int averageCount = 1, processedBlocks = 0;
    float minLevel = -100, maxLevel = 0;

    int fftSize = 0;
    float sampleRate = 0, binWidth = 0;
    float fullScaleVolts = 1.0f;
    float micSensitivity = 1.0f;
    int micUsed = 0;
    int averagingType = 0;
    int windowType = 0;
    int channel = 0;
    int resetRequest = 1;
    int axisTypeComputed = -1, fractionComputed = -1;
    const float* spectrum = nullptr;  // the analysed channel's packed spectrum

private:
    // Sets a band analyser up for the axis (smoothing or bands) and fills it.
    void FillBands(FracOctaveBands& b, float rate, int size, const float* p, float offset);
};
