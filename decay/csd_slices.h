// Cumulative spectral decay: the gated part of an impulse response turned into
// a family of short-time power spectra ("slices") in dB, block b starting
// b·S samples after the first gated sample, all normalised so that the largest
// level is 0 dB. Two analysis kinds: CSD with an apodizing window that rises
// over the set rise time at both ends of the block, and STF with a Hann window
// over the whole block. The frequency axis is linear (FFT bins 1 … P) or
// logarithmic (P points from df to P·df, optionally 1/n-octave smoothed).
//
// Window-free: the graph window holds a CsdSlices and draws its slices.
#pragma once

#include <cstddef>
#include <vector>

struct CsdParams;

class CsdSlices {
public:
    static constexpr int kMinBlocks = 3;
    static constexpr int kMaxBlocks = 200;
    static constexpr int kMaxShift = 1024;
    static constexpr float kMinRiseMs = 0.02f;
    static constexpr float kMaxRiseMs = 3.0f;
    static constexpr int kDefaultFftLength = 256;
    static constexpr int kDefaultSmoothingRes = 3;
    // Level of a point below the lowest valid frequency, and of any power
    // floor (10·lg 1e-20), before normalisation.
    static constexpr float kFloorDb = -200.0f;

    // Copies the settings it needs; later changes of the record do not reach
    // the object. Values out of range take the nearest limit (block count
    // 3…200, shift 1…1024, rise time 0.02…3 ms); an FFT length other than
    // 128…2048 (a power of two) is 256, a smoothing resolution other than
    // 1, 3, 6, 9, 12 is 3. The samples are read by Compute, never written.
    explicit CsdSlices(const CsdParams& params);

    // Fills the frequency axis, the window and all slices, then normalises.
    void Compute();

    // Puts a power value of `power` (N/2 values, bin k at k·df) on every
    // point of the log axis: interpolated in dB between close bins, averaged
    // over a band of bins where the points are two bins apart or more.
    void ResampleToAxis(const float* power, float* slice);
    // Moving average 1/n octave wide over the P power values of one log-axis
    // slice, in place (results of exactly 0 become 1e-20).
    void SmoothOctave(float* slice);

    int PointCount() const { return points_; }
    int BlockCount() const { return blocks_; }
    const float* Frequencies() const { return freqs_.data(); }
    // P levels (dB) of block b, 0 ≤ b < BlockCount().
    const float* Slice(int b) const { return slices_.data() + static_cast<std::size_t>(b) * (points_ + 1); }
    float* Slice(int b) { return slices_.data() + static_cast<std::size_t>(b) * (points_ + 1); }
    // The analysis window of N samples (after Compute).
    const float* Window() const { return window_.data(); }

    int FftLength() const { return fftLength_; }
    int Shift() const { return shift_; }
    int SmoothingResolution() const { return smoothingRes_; }
    bool LogAxis() const { return logAxis_; }
    bool Stf() const { return stf_; }
    float SampleRate() const { return fs_; }
    float BinSpacing() const { return df_; }                // df = fs / N
    float TopFrequency() const { return fmax_; }            // df · P
    float LowestFrequency() const { return df_; }
    float TimeSpanMs() const { return timeSpanMs_; }        // start of the last block, ms
    float RiseTimeSeconds() const { return riseSeconds_; }
    // The level subtracted by the normalisation of the last Compute (dB).
    float PeakLevel() const { return peakLevel_; }

private:
    void FillAxis();
    void FillWindow();

    // Settings as used.
    int blocks_, shift_, fftLength_, smoothingRes_;
    bool stf_, logAxis_, smooth_;
    int useFrComp_;
    float fs_, riseSeconds_;
    const float* samples_;
    int length_;

    // Derived values.
    float df_, fmax_, timeSpanMs_;
    int points_;
    float peakLevel_ = 0.0f;

    std::vector<float> block_;    // N: windowed block, then its spectrum and power
    std::vector<float> window_;   // N
    std::vector<float> binDb_;    // N/2: bin levels for the interpolation
    std::vector<float> freqs_;    // P + 1: the axis, then the mirrored point above it
    std::vector<float> slices_;   // B rows of P + 1
    std::vector<float> scratch_;  // P + 4: smoothing
};
