// The spectrum analyser's processing, without a window: block intake,
// averaging, levels in dB FS, dB (V, SPL) or PSD on a linear, logarithmic,
// octave-smoothed or octave-band axis, the overlay's curve, and the RMS and
// distortion read-outs. The analyser view and the transient-spectrum window
// are thin over it. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "analyzer/overlay_record.h"
#include "dsp/bands.h"
#include "shell/sorv_records.h"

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
    // RMS level and the distortion values and texts for the generator signal.
    void ComputeReadouts(const GenParams& gen);
    // "RMS = %+6.1f dBV" and its siblings, for a total level in dB.
    std::string FormatRmsText(double level) const;
    // "Left  Avg:3", "Right Avg:Exp" and so on.
    std::string ChannelText() const;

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
