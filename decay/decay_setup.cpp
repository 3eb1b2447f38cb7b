/*
 * Copies decay settings between the stored records and the values a setup dialog shows, turning
 * resolutions into combo indices and, for the burst decay, back again.
 */
#include "decay/decay_setup.h"

CsdSetupChoice CsdSetupFromParams(const CsdParams& p) {
    CsdSetupChoice c;
    c.smooth = p.smooth;
    // Integer division: resolutions 3, 6 and 12 give 1, 2 and 4.
    c.smoothingIndex = p.smoothingRes / 3;
    c.logFrAxis = p.logFrAxis;
    c.removeAntialias = p.removeAntialias;
    c.fftLenIndex = CsdFftLenToIndex(p.fftLength);
    c.dbRange = p.dbRange;
    c.maxSlices = p.maxSlices;
    c.riseTime = p.riseTime;
    c.shift = p.shift;
    c.useFrComp = p.useFrComp;
    c.analysisMode = p.analysisMode;
    c.maxFrequency = p.maxFrequency;
    return c;
}

BurstSetupValues BurstSetupFromParams(const BurstDecayParams& p) {
    BurstSetupValues v;
    v.dbRange = p.dbRange;
    v.low = p.frLow;
    v.high = p.frHigh;
    v.periods = p.numPeriods;
    v.pointsPerPeriod = p.stepCountPerPeriod;
    v.useFrComp = p.useFrComp;
    v.resolutionIndex = p.tfResolution == 3 ? 0 : 1;
    return v;
}

void BurstSetupStore(const BurstSetupValues& v, BurstDecayParams& p) {
    p.dbRange = v.dbRange;
    p.frLow = v.low;
    p.frHigh = v.high;
    p.numPeriods = v.periods;
    p.stepCountPerPeriod = v.pointsPerPeriod;
    p.useFrComp = v.useFrComp;
    // The round trip is not exact: a resolution of 4 shows as index 1 and is stored as 6.
    p.tfResolution = v.resolutionIndex == 0 ? 3 : 6;
}
