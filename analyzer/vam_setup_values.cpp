/*
 * Moves settings between the stored records and the plain value structs that three dialogs edit.
 * Each dialog has a Load that turns stored quantities into list indices where needed and a Store
 * that turns them back, so nothing reaches a record before Store runs. The graph setup adds
 * Default, View all and a fallback for a smoothing fraction its list does not hold.
 */
#include "analyzer/vam_setup_values.h"

#include <algorithm>
#include <iterator>

#include "shell/ui/range_check.h"

namespace {
// The position in this table is the meaning of lowCutIndex, so reordering it changes what an index
// stands for.
constexpr float kLowCuts[] = {0, 10, 20, 100, 400};
}  // namespace

AnalysisSetupValues AnalysisSetupLoad(const AnalyzerSetup& s) {
    AnalysisSetupValues v;
    v.inputChannel = s.inputChannel;
    v.fftIndex = FftSizeToIndex(s.fftLength);
    v.windowType = s.windowType;
    v.rateIndex = SampleRateToIndex(s.sampleRate);
    v.averagingType = s.averagingType;
    v.maxAverages = s.maxAverages;
    return v;
}

bool AnalysisSetupReadAverages(std::string_view text, AnalysisSetupValues& values) {
    return RangeParseInt(text, kMaxAveragesMin, kMaxAveragesMax, values.maxAverages);
}

void AnalysisSetupStore(const AnalysisSetupValues& v, AnalyzerSetup& s) {
    s.fftLength = IndexToFftSize(v.fftIndex);
    s.sampleRate = IndexToSampleRate(v.rateIndex);
    s.maxAverages = v.maxAverages;
    // A negative index, as from a list without a selection, is stored as entry 0.
    s.averagingType = std::max(v.averagingType, 0);
    s.windowType = std::max(v.windowType, 0);
    s.inputChannel = std::max(v.inputChannel, 0);
}

int LowCutToIndex(float hz) {
    // Exact comparison works because these whole numbers have exact float forms: 100 gives 3,
    // while 50 matches nothing and ends as 0.
    for (int i = 0; i < int(std::size(kLowCuts)); ++i)
        if (kLowCuts[i] == hz) return i;
    return 0;
}

// Index 0, -1 and 5 all give 0 Hz, so no index reads outside the table.
float IndexToLowCut(int index) { return index >= 1 && index < int(std::size(kLowCuts)) ? kLowCuts[index] : 0.0f; }

VamScaleValues VamScaleLoad(const VamViewParams& p) {
    VamScaleValues v;
    v.spectrumMode = p.spectrumMode;
    v.levelUnits = p.levelUnits;
    v.splUnits = p.splUnits;
    v.stdWeighting = p.stdWeighting;
    v.showRms = p.showRms;
    v.showThd = p.showThd;
    v.showThdA = p.showThdA;
    v.showImd = p.showImd;
    v.showMultitoneDist = p.showMultitoneDist;
    v.normalizeThdFullPower = p.normalizeThdFullPower;
    v.showLowOrderImd = p.showLowOrderImd;
    v.distFrWeighted = p.distFrWeighted;
    v.lowCutIndex = LowCutToIndex(p.thdnLowFr);
    return v;
}

void VamScaleStore(const VamScaleValues& v, VamViewParams& p) {
    p.spectrumMode = v.spectrumMode;
    p.levelUnits = v.levelUnits;
    p.splUnits = v.splUnits;
    p.stdWeighting = v.stdWeighting;
    p.showRms = v.showRms;
    p.showThd = v.showThd;
    p.showThdA = v.showThdA;
    p.showImd = v.showImd;
    p.showMultitoneDist = v.showMultitoneDist;
    p.normalizeThdFullPower = v.normalizeThdFullPower;
    p.showLowOrderImd = v.showLowOrderImd;
    p.distFrWeighted = v.distFrWeighted;
    p.thdnLowFr = IndexToLowCut(v.lowCutIndex);
}

VamViewParValues VamViewParLoad(const VamViewParams& p) {
    VamViewParValues v;
    v.top = p.levelTop;
    v.range = p.levelRange;
    v.high = p.freqHigh;
    v.low = p.freqLow;
    v.filteredSmoothing = p.filteredSmoothing;
    v.axisType = p.freqAxisType;
    v.fraction = p.frSmoothing;
    v.fractionIndex = OctaveFractionToIndex(p.frSmoothing);
    return v;
}

void VamViewParDefault(VamViewParValues& v, const VamViewParams& d) {
    v.high = d.freqHigh;
    v.low = d.freqLow;
    v.top = d.levelTop;
    v.range = d.levelRange;
    v.filteredSmoothing = d.filteredSmoothing;
    v.axisType = d.freqAxisType;
    // v.fraction stays as loaded, so if the default fraction is not listed, VamViewParFraction
    // falls back on the one in force.
    v.fractionIndex = OctaveFractionToIndex(d.frSmoothing);
}

void GraphViewAllLimits(float& low, float& high, float binWidth, float sampleRate) {
    // A 3 Hz bin at 48000 Hz gives 3 to 23997; a 0.05 Hz bin has its low limit raised to 0.1.
    low = std::max(binWidth, kGraphFreqMin);
    high = std::min(sampleRate / 2 - binWidth, kGraphFreqMax);
}

int GraphListFraction(int index, int inForce) {
    if (index >= 0 && index < kOctaveFractionCount) return IndexToOctaveFraction(index);
    return inForce;
}

void VamViewParViewAll(VamViewParValues& v, float binWidth, float sampleRate) {
    GraphViewAllLimits(v.low, v.high, binWidth, sampleRate);
}

int VamViewParFraction(const VamViewParValues& v) { return GraphListFraction(v.fractionIndex, v.fraction); }

void VamViewParStore(const VamViewParValues& v, VamViewParams& p) {
    // The limits are stored as a pair or not at all; 500 to 500 leaves the old pair, while the
    // other fields are still stored.
    if (v.low < v.high) {
        p.freqHigh = v.high;
        p.freqLow = v.low;
    }
    p.levelTop = v.top;
    p.levelRange = v.range;
    p.filteredSmoothing = v.filteredSmoothing;
    p.freqAxisType = v.axisType;
    p.frSmoothing = VamViewParFraction(v);
}
