// The program-wide frequency-response compensation as the decay analyses see
// it. The analyses never reach the compensation curve directly: the program
// installs this seam once at start-up with functions over its curve and its
// compensation switch. Until then (or when a function is left empty) the seam
// is inactive and nothing is subtracted. GUI thread only.
#pragma once

#include <functional>

struct DecayCompensation {
    // True while the program's compensation switch is on and a curve is loaded.
    std::function<bool()> active;
    // values[i] −= compensation at freqs[i] (dB) for every value strictly
    // between −200 and 200 dB; other values stay.
    std::function<void(const float* freqs, float* values, int count)> subtractFromCurve;
    // The compensation in dB at frequency f.
    std::function<float(float f)> dbAt;
};

// Installs the seam (an empty DecayCompensation removes it).
void DecaySetCompensation(DecayCompensation seam);

// True when an analysis that asks for compensation (useFrComp) gets it: the
// flag is set, the seam is installed and reports itself active.
bool DecayCompensationActive(int useFrComp);
// Subtracts the compensation from a curve in dB when DecayCompensationActive.
void DecaySubtractCompensation(int useFrComp, const float* freqs, float* values, int count);
// The compensation in dB at f when DecayCompensationActive, else 0.
float DecayCompensationDb(int useFrComp, float f);
