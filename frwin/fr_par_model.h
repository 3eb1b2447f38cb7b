// The values of the smoothed response's graph setup dialog (CFrPar) and
// their steps, without a window.
#pragma once

#include "frwin/fr_model.h"

struct FrViewParams;

struct FrParValues {
    float magTop = 20, magRange = 50, phaseTop = 180, phaseRange = 360, gdTop = 50, gdRange = 100;
    int high = 20000, low = 20;
    bool timeBandwidth = false, thickLine = false;
};

// Field ranges.
inline constexpr float kFrParMagTopLimit = 300, kFrParMagRangeMin = 0.1f, kFrParMagRangeMax = 200;
inline constexpr float kFrParPhaseTopLimit = 1000000, kFrParPhaseRangeMin = 1, kFrParPhaseRangeMax = 1000000;
inline constexpr float kFrParGdTopLimit = 100000, kFrParGdRangeMin = 0.001f, kFrParGdRangeMax = 100000;
inline constexpr int kFrParHighMin = 10, kFrParHighMax = 100000, kFrParLowMin = 1, kFrParLowMax = 50000;

struct FrParEnabled {
    bool magnitude, phase, groupDelay;
};
// The group of the plot type: 1 and 3 magnitude, 2 phase, 4 group delay.
FrParEnabled FrParFieldsFor(int plotType);
// Opening: the magnitude top from the graph, the phase pair of the graph's
// unwrap mode, the limits truncated.
FrParValues FrParFromSettings(const FrViewParams& settings, const FrModel& graph);
// "Default": every field from the defaults record (the phase pair of the mode).
FrParValues FrParDefaults(const FrViewParams& defaults, bool unwrap);
// "View all": low = the bin width (at least 1), high = fs / 2 − bin width (at most 50,000).
void FrParViewAll(FrParValues& v, float binWidth, float sampleRate);
// Update and OK: into the settings (the phase pair of the mode; the limits only when low < high).
void FrParStore(const FrParValues& v, FrViewParams& settings, bool unwrap);
// Update, and the window after OK: into the graph likewise.
void FrParApply(const FrParValues& v, FrModel& graph);
