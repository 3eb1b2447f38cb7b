// What Tumo's measurement setup (dialog 132) and generator setup (dialog 144)
// edit, without a window: the values each dialog shows, their ranges, and what
// OK copies into the records.
#pragma once

#include "tumo/tumo_records.h"

// ---- Measurement setup
struct TumoAnalysisSetupValues {
    int refChannel = 1;         // 0 "Left", 1 "Right"
    float referenceResistor = 100;
    float highCutOff = 20000;   // Hz
    float lowCutOff = 20;
    int rateIndex = 6;          // kTumoRates; 9 for a rate not in the table (no selection)
    int resolutionIndex = 0;    // 0 "1/24 octave", 1 "1/48 octave"
    float intgTimeMs = 200;
    float transientMs = 100;
    float pauseMs = 100;
    int fftIndex = 0;           // kTumoFftLengths
    int avgType = 0;            // 0 None, 1 Linear, 2 Exp
    int maxAverages = 100;
    bool asynchronous = false;
    bool operator==(const TumoAnalysisSetupValues&) const = default;
};

struct TumoFloatRange {
    float lo, hi;
};
inline constexpr TumoFloatRange kTumoRrefRange{1, 100000}, kTumoHighCutRange{2, 100000},
    kTumoLowCutRange{2, 50000}, kTumoIntgRange{1, 4000}, kTumoTransientRange{0, 2000}, kTumoPauseRange{0, 2000};
inline constexpr int kTumoMaxAveragesLo = 1, kTumoMaxAveragesHi = 10000;

TumoAnalysisSetupValues TumoAnalysisSetupFrom(const TumoMeasureSetup& s);
// OK: the values into the record (skip-first-period set again, times to seconds).
void TumoAnalysisSetupApply(const TumoAnalysisSetupValues& v, TumoMeasureSetup& s);

// ---- Generator setup
struct TumoGenDlgValues {
    int type = 0;          // 0 "Pink PN", 1 "Sine"
    float pinkCorner = 100;
    int levelIndex = 0;    // "0dB" .. "-20dB": the level is minus the index
    float sineFrequency = 1000;
    bool operator==(const TumoGenDlgValues&) const = default;
};
inline constexpr TumoFloatRange kTumoPinkCornerRange{20, 2000}, kTumoSineFreqRange{20, 20000};
inline constexpr int kTumoGenLevels = 21;

TumoGenDlgValues TumoGenDlgFrom(const TumoGenSetup& gen);
// The frame's apply after OK: type and the stepped-sine flag together, the
// level (the stepped-sine level 0.95 x it in dB), the pink corner.
void TumoGenDlgApply(const TumoGenDlgValues& v, TumoGenSetup& gen, TumoMeasureSetup& measure);
// The test sine: 0.95 x 10^(level / 20) over n samples at the rate, whole
// periods; returns the frequency generated.
float TumoGenTestSine(const TumoGenDlgValues& v, float* out, int rate, int n);
