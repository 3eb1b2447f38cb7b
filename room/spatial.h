// Spatial room-acoustical parameters of a pair of impulse responses, in the
// wideband (band 0, unfiltered) and the seven octaves 125 Hz … 8 kHz:
// inter-aural cross-correlation (IACC_A whole response, IACC_E first 80 ms,
// IACC_L the rest) of two ear responses, and the lateral energy fraction LF
// and its cosine-weighted form LFC of an omnidirectional and a
// figure-of-eight response at one place.
//
// The owner sets the four pointers before each estimate; nothing is owned.
// Both responses are read over the first header's count: Estimate returns
// false without a message when the headers differ in rate or count or are
// unusable, so it never reads past the shorter response. A refused estimate
// leaves the previous results as they were.
#pragma once

#include <vector>

#include "shell/core/pir_params.h"

class CSpatialParameters {
public:
    virtual ~CSpatialParameters() = default;
    // All bands; false after its message box (or, without one, for an
    // unusable pair), results unchanged.
    virtual bool Estimate() = 0;
    virtual void EstimateBand(int band, int onset, float* work1, float* work2) = 0;
    static constexpr int kBands = 8;
    int bandCount = kBands;
    double centre[kBands] = {0, 125, 250, 500, 1000, 2000, 4000, 8000};
    const float* first = nullptr;   // IACC: left ear or current; LF: omnidirectional
    const float* second = nullptr;  // IACC: right ear or overlay; LF: figure of eight
    const PirParams* firstHeader = nullptr;
    const PirParams* secondHeader = nullptr;

protected:
    // Both responses and headers present, equal rates and counts, a positive
    // rate and a count of 2 … kPirMaxSamples.
    bool PairUsable() const;
};

class CIaccData : public CSpatialParameters {
public:
    bool Estimate() override;
    // work1 and work2 hold WorkLength(n) floats each.
    void EstimateBand(int band, int onset, float* work1, float* work2) override;
    double iaccA[kBands] = {}, iaccE[kBands] = {}, iaccL[kBands] = {};  // −1: not available
    double earlyLimit = 0.08, lateEnd = 0.5;
    // The first n samples of each response into its buffer, zeros from n up
    // to length, then (bands 1 … 7) each filtered forwards over length with
    // the 1/fraction-octave band at the band's centre and its own header's rate.
    void PrepareBand(int band, int fraction, float* work1, float* work2, int length);
    // The start of the quietest 1/N block after the loudest one, N being the
    // duration in units of 40 ms limited to 16 … 256.
    static int EffectiveEnd(const float* x, int n, int fs);
    // The correlation length: the next power of two at or above n.
    static int WorkLength(int n);

private:
    // The coefficient of the window [start, start + length) of both prepared
    // buffers; −1 when either holds no energy there.
    double Window(int start, int length, float* work1, float* work2);
    std::vector<float> correlation_;
};

class CLFData : public CSpatialParameters {
public:
    bool Estimate() override;
    void EstimateBand(int band, int onset, float* work1, float* work2) override;
    double lf[kBands] = {}, lfc[kBands] = {};  // −1: not available
    double lateralStart = 0.005, lateralEnd = 0.08;
};
