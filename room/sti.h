// Speech transmission index (seven octave bands by fourteen modulation
// frequencies, single-weight, male and female indices) and RASTI (the 500 Hz
// and 2000 Hz bands) of an impulse response by the modulation transfer
// method, and their reports as text.
#pragma once

#include <string>
#include <vector>

#include "room/mtf.h"
#include "shell/core/pir_params.h"

inline constexpr float kStiBands[7] = {125, 250, 500, 1000, 2000, 4000, 8000};
inline constexpr float kStiModulation[14] = {0.63f, 0.8f, 1, 1.25f, 1.6f, 2, 2.5f, 3.15f, 4, 5, 6.3f, 8, 10, 12.5f};
inline constexpr float kRasti500Modulation[4] = {1, 2, 4, 8};
inline constexpr float kRasti2000Modulation[5] = {0.71f, 1.41f, 2.8f, 5.6f, 11.2f};

struct CStiData : MtfRecord {
    // Counts, N (the whole record zero-padded to a power of two), df, the
    // resolution flag and the band count (6 when the 8 kHz band does not fit).
    void Init(const PirParams& header, const float* samples);
    // The matrix from the bands, then Combine; nothing without the resolution.
    void Compute();
    // MTI per band, the single-weight, male and female STI from the matrix.
    void Combine();

    int bandCount = 7, freqCount = 14;  // N, fs and df are the record's
    bool resolutionOk = false;  // df < 0.63 Hz
    float matrix[7][14] = {}, mti[7] = {};
    float stiSingle = 0, stiMale = 0, stiFemale = 0;
};

struct CRastiData : MtfRecord {
    void Init(const PirParams& header, const float* samples);
    // m500, m2000, then Combine; nothing without the resolution.
    void Compute();
    // ti500, ti2000 and rasti from the apparent signal-to-noise ratios.
    void Combine();

    bool resolutionOk = false;  // df < 0.71 Hz
    float m500[4] = {}, m2000[5] = {};
    float ti500 = 0, ti2000 = 0, rasti = 0;
};

// "BAD" below 0.30, "POOR" below 0.45, "FAIR" below 0.60, "GOOD" below 0.75, else "EXCELLENT".
const char* SpeechRating(float index);
// %ALcons = 170.5405·e^(−5.419·x).
float AlconsPercent(float x);
// Whether an octave band fits the sample rate: centre·1.41 < fs/2.
bool StiBandFits(float centre, float sampleRate);

// The reports' text (or their error messages), in the C locale, lines ending in CR LF.
std::string StiReportText(const PirParams& header, const float* samples);
std::string RastiReportText(const PirParams& header, const float* samples);
