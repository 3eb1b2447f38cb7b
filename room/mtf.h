// Modulation transfer function of a band of an impulse response by
// Schroeder's method: m(F) = |FFT of h²| / Σ h², sampled at the bins of the
// analysis length N (df = fs/N), and the helpers of the MTF graph and of the
// STI and RASTI reports.
#pragma once

#include <vector>

// Clamp limits of the graph and of STI/RASTI.
inline constexpr float kMtfGraphLow = 0.00001f, kMtfGraphHigh = 0.99999f;
inline constexpr float kMtfStiLow = 0.0001f, kMtfStiHigh = 0.9999f;

// In place on n band-filtered samples (n a power of two ≥ 2; other lengths
// leave the buffer untouched): element k (1 ≤ k < n/2) becomes m(k·fs/n)
// clamped into [low, high]; element 0 is low. A band without energy gives
// low throughout. Elements from n/2 on are scratch.
void MtfFromImpulseClamped(float* buffer, int n, float low, float high);
// The graph's clamp, [0.00001, 0.99999].
void MtfFromImpulse(float* buffer, int n);
// The clamp of STI and RASTI, [0.0001, 0.9999].
void StiMtfFromImpulse(float* buffer, int n);

// How much of a record one MTF analysis uses and on how long a transform.
struct MtfLength {
    int used = 0;  // samples taken from the record
    int fft = 0;   // power-of-two analysis length N ≥ used (the rest zeros)
};
// The graph's rule: an odd count uses (count + 1)/2 samples (a sequence
// response of 2^k − 1 samples gives 2^(k−1)); the length is the next power of
// two when that is not one already.
MtfLength MtfGraphLength(int count);
// The STI and RASTI rule: the whole record, zero-padded to a power of two.
MtfLength MtfStiLength(int count);

struct PirParams;
// The record an analysis takes: its samples (none when the parameter block
// is not usable), the length by the graph's or the STI rule, fs, and the
// resolution df = fs/N (0 without samples).
struct MtfSource {
    const float* samples = nullptr;
    MtfLength length;
    float fs = 0, df = 0;
};
MtfSource MtfSourceOf(const PirParams& header, const float* samples, bool sti);
// Why the source's samples give no analysis, as the reports say it: no
// finite sample with energy above 1e-20 (decay.h's SampleHasEnergy, the test
// of every room window: "Error: No signal in the impulse response!"), or
// some sample that is not a finite number; nullptr when they are usable (or
// the source has no samples, which its length tells).
const char* MtfSignalProblem(const MtfSource& s);

// What an MTF analysis holds of its record: the source, N, fs, df and a work
// buffer of N floats (allocated once per record, not per band).
struct MtfRecord {
    void Attach(const PirParams& header, const float* samples, bool sti);
    int N = 0;
    float fs = 0, df = 0;
    MtfSource source;
    std::vector<float> work;
};

// The band step: work (length.fft floats) = the first length.used samples
// then zeros, filtered forwards with the octave band at centre, then the MTF
// with the graph's (sti = false) or the STI clamp.
void MtfBand(const float* samples, const MtfLength& length, float* work, float centre, float fs,
             bool sti);

// m at modulation frequency F: the mean of bins trunc(F/df) and the next; 0
// when those bins lie outside 0 … N/2 − 1 (N = the analysis length).
float MtfValueAt(const float* mtf, int N, float df, float F);
// Apparent signal-to-noise ratio 10·lg(m/(1 − m)) clamped into ±15 dB.
float MtfApparentSnrDb(float m);
// Transmission index (SNR + 15)/30 of one modulation index.
float MtfTransmissionIndex(float m);
