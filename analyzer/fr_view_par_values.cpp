/*
 * Copies limits, axis type, smoothing and units between a settings record and the dialog's values.
 * The smoothing travels as a list index and as the fraction itself, so a fraction without a list
 * entry survives a load followed by a store.
 */
#include "analyzer/fr_view_par_values.h"

#include "analyzer/vam_setup_values.h"

FrViewParValues FrViewParLoad(const FrViewParams& p) {
    FrViewParValues v;
    v.high = p.freqHigh;
    v.low = p.freqLow;
    v.range = p.magnRange;
    v.top = p.magnTop;
    v.axisType = p.axisType;
    v.fraction = p.smoothing;
    v.fractionIndex = OctaveFractionToIndex(p.smoothing);
    v.units = p.apLevelUnits;
    return v;
}

void FrViewParDefault(FrViewParValues& v, const FrViewParams& d) {
    v.high = d.freqHigh;
    v.low = d.freqLow;
    v.range = d.magnRange;
    v.top = d.magnTop;
    v.axisType = d.axisType;
    v.fractionIndex = OctaveFractionToIndex(d.smoothing);
    v.units = d.apLevelUnits;
}

void FrViewParViewAll(FrViewParValues& v, float binWidth, float sampleRate) {
    GraphViewAllLimits(v.low, v.high, binWidth, sampleRate);
}

int FrViewParFraction(const FrViewParValues& v) { return GraphListFraction(v.fractionIndex, v.fraction); }

void FrViewParStore(const FrViewParValues& v, FrViewParams& p) {
    // Equal or reversed limits leave both limits of p as they were, while the fields below are
    // stored all the same.
    if (v.low < v.high) {
        p.freqHigh = v.high;
        p.freqLow = v.low;
    }
    p.magnTop = v.top;
    p.magnRange = v.range;
    p.axisType = v.axisType;
    p.smoothing = FrViewParFraction(v);
    p.apLevelUnits = v.units;
}
