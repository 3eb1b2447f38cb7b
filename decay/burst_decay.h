// Burst decay: for each frequency of a logarithmic grid the gated impulse
// response is convolved with a complex tone burst under a Gaussian envelope,
// and the energy envelope of the result is sampled at a fixed number of points
// per period of that frequency from the response's peak on. The result is a
// grid of levels in dB, rows of time (in periods) by columns of frequency.
//
// Window-free: the burst-decay window holds a BurstDecayData and computes it
// once, with a progress display behind BurstDecayProgress.
#pragma once

#include <vector>

// The levels of a burst-decay analysis. Row r stands for r / pointsPerPeriod
// periods of the column's frequency after the start of the decay; the level of
// row r at frequency k is levels[r · frequencyCount + k] (dB).
struct BurstDecayData {
    int frequencyCount = 0;
    int periods = 0;
    int rows = 0;  // periods · pointsPerPeriod
    int pointsPerPeriod = 0;
    std::vector<float> frequencies;  // frequencyCount values in Hz, ascending
    std::vector<float> levels;       // rows · frequencyCount values in dB

    // Drops any previous arrays, sets the counts and sizes both arrays. Counts
    // below 0 count as 0. More than kMaxFrequencies frequencies, or rows or
    // levels beyond kMaxLevels, are refused: false, and the data stays empty.
    bool Allocate(int pointsPerPeriod, int periods, int frequencyCount);
    static constexpr long long kMaxFrequencies = 1 << 20;
    static constexpr long long kMaxLevels = 1 << 26;
    // Frees both arrays and zeroes the counts.
    void Free();
    // Subtracts the largest level (searched from −10000 dB) from every level.
    void Normalize();
};

// What the computation reports while it runs: Begin once with the number of
// steps (one per frequency) and the text to show, then Step once per frequency.
class BurstDecayProgress {
public:
    virtual ~BurstDecayProgress() = default;
    virtual void Begin(int steps, const char* text) = 0;
    virtual void Step() = 0;
};

// The text shown while the computation runs.
inline constexpr const char* kBurstDecayProgressText = "Wait few seconds\n\nfor burst response calculation!";

// Fills `data` from the gated samples (length ≥ 256 expected) at sample rate
// fs. The grid runs from `low` to `high` Hz with `axisResolution` frequencies
// per octave (outside 1…48: 12); `periods` (20…60) and `pointsPerPeriod`
// (1…10) take the nearest limit; `resolution` 3 prefers time resolution
// (10-cycle bursts), anything else frequency resolution (18 cycles).
// With useFrComp set and the program's compensation active, the compensation
// at each frequency is subtracted. Levels are not normalised. Returns the
// number of frequencies K; with an empty grid (K = 0) `data` is left empty.
// `progress` may be null.
int BurstDecayCompute(BurstDecayData& data, const float* samples, int length, float fs, float low,
                      float high, int periods, int pointsPerPeriod, int resolution, int axisResolution,
                      int useFrComp, BurstDecayProgress* progress);

// Forward real FFT of the first n floats of buffer (scaled by 1/n, exponent −)
// unfolded in place into n complex bins (2n floats, interleaved): bin n − k is
// the conjugate of bin k, bins 0 and n/2 are real.
void FftRealToComplexSpectrum(float* buffer, int n);

// burst (n complex points, 2n floats) becomes the circular convolution
// y[j] = Σ_u burst[u] · x[(j − u) mod n] with the real signal x whose spectrum
// FftRealToComplexSpectrum gave (unscaled: the sum itself).
void BurstDecayConvolve(float* burst, const float* spectrum, int n);
