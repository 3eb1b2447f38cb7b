// The dual-channel frequency-response mode without a window: the transfer
// function of the measured channel over the reference channel from averaged
// cross and auto spectra (H1, with the coherence), or from the average of the
// block-by-block ratio under periodic noise, its phase and coherence per bin
// and per band, the tf2 exports and the conversion with zero delay at sample
// 300. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "analyzer/corr_model.h"

class CtfModel : public CorrModel {
public:
    CtfModel(const FrViewParams& settings, CSpectrumOverlay* overlay);

    // left and right: the packed spectra of both channels; the roles and the
    // calibration ratio follow the input channel recorded with the run (acq).
    bool ProcessBlock(const AnalyzerSetup& setup, const AcqInfo& acq, const GenParams& gen, const float* left,
                      const float* right, bool newData);
    // Averaged conj(X)·Y, |X|² and |Y|²; H = Sxy/Sxx and γ² per bin.
    void AverageCrossSpectra(const float* x, const float* y);
    // Average of the block ratios Y/X; γ² = 1.
    void AverageBlockResponses(const float* x, const float* y);
    void ComputeLevels() override;
    // The phase and coherence switches (bits 0 and 1) taken now, the levels
    // computed again from the held response; false when they did not change.
    bool ApplyChannelMode(int mode);
    std::string ChannelText() const override;  // "Left/Right  Avg:0", "Right/Left Avg:Exp"
    void UpdateDivisions() override;           // no 7-division group
    float PhaseAxisSpan() const;               // 720, 630, 540, 450 by divisions
    float CoherenceAxisTop() const;            // 2.5, 2.25, 4.0, 3.5
    // By the channel-mode bits m and the axis: "Cursor:%.1f Hz, %.2f dB",
    // with ", %.1f°" (phase) for m 1, ", Coh:%.2f" for m 2, and for m 3
    // "Crs:%.1f Hz, %.2f dB, %.1f°, Coh:%.2f" (linear) or
    // "Cursor:%.1f Hz, %.2f dB, %.1f°,Coh:%.2f" (logarithmic); the difference
    // ", Diff: %.2f dB" (linear) or ", Diff:%.2f dB" (logarithmic). On the
    // smoothing axis "Cursor:%.1f Hz, %.2f dB" + ", %.2f°" (bit 0) +
    // ", Coh:%.2f" (bit 1), on the bands axis without either.
    std::string CursorText() const override;
    std::string ExportContent(bool csv) const override;
    bool MakeImpulseResponse(float* samples, PirParams& params) const override;

    int channelMode = 0, periodicExcitation = 0;           // bit 0 phase, bit 1 coherence
    std::vector<float> sxx, syy, phase, coherence;         // fftSize/2 per bin
    std::vector<float> smoothedPhase, smoothedCoherence;   // per band: degrees, γ²
};
