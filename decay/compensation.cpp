/*
 * Keeps the installed functions in one module variable and lets a single check decide whether a
 * request reaches them.
 */
#include "decay/compensation.h"

#include <utility>

namespace {
DecayCompensation gSeam;
}  // namespace

void DecaySetCompensation(DecayCompensation seam) { gSeam = std::move(seam); }

bool DecayCompensationActive(int useFrComp) {
    // The function is tested before the call, since calling an empty std::function throws.
    return useFrComp != 0 && gSeam.active && gSeam.active();
}

void DecaySubtractCompensation(int useFrComp, const float* freqs, float* values, int count) {
    if (DecayCompensationActive(useFrComp) && gSeam.subtractFromCurve)
        gSeam.subtractFromCurve(freqs, values, count);
}

float DecayCompensationDb(int useFrComp, float f) {
    return DecayCompensationActive(useFrComp) && gSeam.dbAt ? gSeam.dbAt(f) : 0.0f;
}
