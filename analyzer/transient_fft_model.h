// The spectrum of a recorded stretch, without a window: the analyser's model
// applied to one fixed power spectrum (no blocks, averaging, automatic top,
// distortion read-outs or difference curve). The transient-spectrum window
// draws it and routes its commands to it; the steps, the fitted top and the
// setup persist in tranRecord. GUI thread only.
#pragma once

#include <string>

#include "analyzer/vam_model.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"

// FFT sizes of the analysis: powers of two from 1024 to 262,144.
inline constexpr int kTranMinFftSize = 1024, kTranMaxFftSize = 262144;

// The analyser's settings with the leading fields of the transient record
// (the read-out switches off).
VamViewParams VamViewParamsOf(const TranSpectrumViewParams& settings);

class TranSpectrumModel : public VamModel {
public:
    TranSpectrumModel(const TranSpectrumViewParams& settings, CSpectrumOverlay* overlay);

    // N = analysis.fftLength (power of two 1024 … 262,144), rate = block.sampleRate,
    // microphone = (block.micUsed == 1), sensitivity block.micSensVPa, full scale 1 V,
    // window analysis.spectrumWindow; copies the N/2 powers (bins 0 … N/2 − 1),
    // computes the RMS level and the levels; cursors at or above N/2 go to 0.
    // False, nothing changed, for another N or a rate <= 0.
    bool SetData(const PirParams& block, const float* power, const PirAnalysisParams& analysis);
    // rmsLevel = 10·log10(SpecWeightedPower), −200 for 0.
    void ComputeRms();
    // The read-out line: the RMS text while show RMS is on, else empty.
    std::string RmsText() const;
    // Levels and RMS level again after a change of the settings.
    void Recompute();

    // The analyser's steps and fitted top, persisting in tranRecord.
    void StepLevelTop(int direction);
    void StepLevelRange(int direction);
    void StepFreqLow(int direction);
    void StepFreqHigh(int direction);
    void FitGraphTop();

    // The window's radio buttons and lists: into the settings and tranRecord,
    // levels again.
    void SetScaling(int spectrumMode);
    void SetLevelUnits(int units);
    void SetSplUnits(int units);
    void SetAxisType(int axisType);
    void SetFraction(int fraction);

    TranSpectrumViewParams* tranRecord = nullptr;  // theTranSpectrumViewParams in the program
};

// "Transient Record Spectrum" (the window's setup): level axis, frequency
// limits, filtered smoothing, weighting and the RMS switch.
struct TranSpectrumParValues {
    float top = 0, range = 140, high = 20000, low = 20;
    int filteredSmoothing = 0, weighting = 0, showRms = 1;
};
// Top, range, limits and filtered smoothing from the view's settings,
// weighting and show RMS from the record.
TranSpectrumParValues TranSpectrumParLoad(const VamViewParams& view, const TranSpectrumViewParams& record);
// Default: the defaults record's values.
void TranSpectrumParDefault(TranSpectrumParValues& values, const TranSpectrumViewParams& defaults);
// View all: low = one bin (at least 0.1), high = half the rate less one bin (at most 100000).
void TranSpectrumParViewAll(TranSpectrumParValues& values, float binWidth, float sampleRate);
// OK and Update: into the record; the limits only when low < high.
void TranSpectrumParStore(const TranSpectrumParValues& values, TranSpectrumViewParams& record);
// Update: the values into the view; OK: also the record's scaling and units.
// Then levels and RMS level again.
void TranSpectrumParApply(const TranSpectrumParValues& values, TranSpectrumModel& view);
void TranSpectrumParApplyOk(const TranSpectrumParValues& values, const TranSpectrumViewParams& record,
                            TranSpectrumModel& view);
