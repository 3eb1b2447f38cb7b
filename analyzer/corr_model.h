// The single-channel frequency-response mode without a window: the averaged
// cross spectrum of the analysed input and the generator's own periodic noise
// over the power of that noise, its levels in dB V/V or sound-pressure units
// per volt on a per-bin or fractional-octave axis, the overlay's curve, the
// graph's rules, the tf1 exports and the impulse response the measured
// response becomes. The dual-channel model derives from it. GUI thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analyzer/overlay_record.h"
#include "analyzer/rt_graph_rules.h"
#include "dsp/bands.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"

// Sample at which a converted response puts time zero.
inline constexpr int kFrImpulseZero = 300;

class CorrModel {
public:
    // settings: the view's copy of its FrViewParams; overlay: the view's
    // overlay record (may be null).
    CorrModel(const FrViewParams& settings, CSpectrumOverlay* overlay);
    virtual ~CorrModel();

    // input: the analysed channel's packed spectrum; reference: the
    // generator's packed FFT of one period. With newData: averages, computes
    // the levels, returns true (N: powers of two 4 … 131,072; a block of
    // another size, or without a sample rate, is not processed).
    bool ProcessBlock(const AnalyzerSetup& setup, const AcqInfo& acq, const float* input, const float* reference,
                      bool newData);
    // Reset: the next block starts a new average.
    void OnReset();
    // Averages conj(R)·X into the cross spectrum and divides it by |R|²
    // (floored at 1e-20) into the transfer function, bins 1 … N/2 − 1.
    void AverageCrossSpectrum(const float* reference, const float* input);
    // dB added to 10·log10 |H|²: the calibration in dB V/V, or per pressure unit
    // with a microphone.
    float LevelOffset() const;
    // The same from the references the overlay was stored with, in the
    // present pressure unit.
    float OverlayLevelOffset() const;
    virtual void ComputeLevels();
    void ComputeOverlayLevels();
    // Set as overlay: the response with the present calibration and
    // microphone; the overlay's kind stays. Then the levels again.
    void SetAsOverlay();
    virtual std::string ChannelText() const;  // "Left  Avg:0", "Right Avg:Exp"
    std::string AxisTitle() const;            // "FR Magnitude dB V/V (1/3 oct)"

    // ---- The graph's rules (the analyser's, on the FrViewParams fields) ----
    virtual void UpdateDivisions();
    float FitTop() const;
    void FitGraphTop();
    // At every paint: fitted while the processed-block counter is 2 or the
    // automatic fit is asked for (then cleared); else the bottom follows.
    void AutoFitTop();
    void StepLevelTop(int d);
    void StepLevelRange(int d);
    void StepFreqLow(int d);
    void StepFreqHigh(int d);
    void PickPeakLinear(int x, const VamXMapping& map);
    void PickPeakLog(int x, const VamXMapping& map);
    void BinRange(int n, float rate, int& i0, int& i1) const;
    bool DifferenceShown() const;
    // The drawing's clamp of the present axis' cursor: on the per-bin axes
    // into the drawn bins (on the logarithmic axis not below the low limit),
    // on the octave axes a band within the limits.
    void ClampCursor();
    // The cursor line of the present axis' cursor (cursorLin, cursorLog or
    // the selected band): "Cursor: %7.1f Hz, %.2f dB", + "      Diff: %.2f dB"
    // while the difference applies.
    virtual std::string CursorText() const;

    // The exports of the present axis (and mode); false: nothing written.
    virtual std::string ExportContent(bool csv) const;
    bool ExportText(const std::filesystem::path& p) const;
    bool ExportCsv(const std::filesystem::path& p) const;

    // A block has been processed since the model was made.
    bool HasResponse() const;
    // The transfer function as an impulse response of fftSize samples and
    // the parameter block's words it sets (the others stay as given);
    // false, nothing written, without a response.
    virtual bool MakeImpulseResponse(float* samples, PirParams& params) const;

    FrViewParams params;  // the view's own copy of the settings
    FrViewParams* record = nullptr;  // where the settings persist (theFour1ViewParams); null: nowhere
    CSpectrumOverlay* overlay = nullptr;
    std::vector<float> cross, transfer;  // packed, fftSize used
    std::vector<float> levels;           // fftSize/2: dB per bin, |H|² on the octave axes
    FracOctaveBands bands, overlayBands;
    AcqInfo acquisition;                 // of the last block
    int fftSize = 0, averagingType = 0, averageCount = 1, processedBlocks = 0, inputChannel = 0;
    int windowType = 0, showDifference = 0, micUsed = 0, autoFit = 1, divisions = 10;
    int cursorLin = 0, cursorLog = 0;
    float sampleRate = 0, binWidth = 0, calibration = 1, micSensitivity = 1;
    float dbPerDivision = 10, levelBottom = -80, minLevel = -100, maxLevel = 0;
    int restart = 1;  // the next block restarts the average

protected:
    // Steps 1-2 of a block: restart, size, rate, microphone, window and the
    // difference switch; false when the block cannot be processed.
    bool TakeBlockSettings(const AnalyzerSetup& setup, const AcqInfo& acq, int differenceSwitch);
    // The calibration factor or ratio, when finite and positive.
    void TakeCalibration(double value);
    // Levels of the magnitude from the |H|² in `levels`: per bin, or the band
    // analyser's on the octave axes; minimum and maximum.
    void ComputeMagnitudeLevels();
    // Steps 2-5 of the conversion: the inverse transform of the transfer
    // function scaled by c/N, and the parameter block's words.
    bool FillImpulseResponse(float* samples, PirParams& p, int contentKind) const;
    // What the cursor line shows of the present axis' cursor: its frequency,
    // the level and the difference from the overlay there, and its bin (per-bin
    // axes) or band (octave axes); false without bands on an octave axis.
    bool CursorValues(double& frequency, double& level, double& difference, int& index) const;
    bool OctaveAxis() const { return params.axisType == 2 || params.axisType == 3; }
};
