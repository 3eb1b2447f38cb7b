// The values of the spectrum analyser's three setup dialogs, without a window:
// what each dialog loads, what its buttons (Default, View all, Fit to graph
// top, Update) do to the values and what OK stores. The dialogs only show
// these values and read their controls into them.
#pragma once

#include <string_view>

#include "analyzer/vam_model.h"
#include "shell/core/sorv_records.h"

// "Spectrum Analysis Setup": the acquisition settings of the analyser mode.
struct AnalysisSetupValues {
    int inputChannel = 0;   // list index
    int fftIndex = 0;       // FftSizeToIndex (the list's size when the value is not listed)
    int windowType = 0;
    int rateIndex = 0;      // SampleRateToIndex
    int averagingType = 0;
    int maxAverages = 1;
};
inline constexpr int kMaxAveragesMin = 1, kMaxAveragesMax = 100000;
AnalysisSetupValues AnalysisSetupLoad(const AnalyzerSetup& setup);
// Takes the text of the averages edit; false when it is not a whole number in range.
bool AnalysisSetupReadAverages(std::string_view text, AnalysisSetupValues& values);
// OK: the six fields into the setup (an unselected list stores its map's value).
void AnalysisSetupStore(const AnalysisSetupValues& values, AnalyzerSetup& setup);

// "Spectrum Scaling": level scaling, units, weighting and read-outs.
struct VamScaleValues {
    int spectrumMode = 0, levelUnits = 0, splUnits = 0, stdWeighting = 0;
    int showRms = 0, showThd = 0, showThdA = 0, showImd = 0, showMultitoneDist = 0;
    int normalizeThdFullPower = 0, showLowOrderImd = 0, distFrWeighted = 0;
    int lowCutIndex = 0;  // into 0, 10, 20, 100, 400 Hz
};
// Low cut-off of THD+N in Hz and its list index (a value not listed is index 0).
int LowCutToIndex(float hz);
float IndexToLowCut(int index);
VamScaleValues VamScaleLoad(const VamViewParams& params);
void VamScaleStore(const VamScaleValues& values, VamViewParams& params);

// "Spectrum Graph Setup": level axis, frequency limits and axis type.
struct VamViewParValues {
    float top = 0, range = 140, high = 20000, low = 20;
    int filteredSmoothing = 0, axisType = 1;
    int fractionIndex = 1;  // OctaveFractionToIndex; -1 or beyond: no list entry selected
    int fraction = 3;       // the fraction in force when the dialog opened
};
inline constexpr float kGraphTopMin = -300, kGraphTopMax = 300, kGraphRangeMin = 0.1f, kGraphRangeMax = 200;
inline constexpr float kGraphFreqMin = 0.1f, kGraphFreqMax = 100000;
// The graph setup dialogs' View all: low = one bin, high = half the rate less
// one bin, within 0.1 … 100000 Hz.
void GraphViewAllLimits(float& low, float& high, float binWidth, float sampleRate);
// A fraction list's choice: the selected entry's fraction, or the one in force
// when no entry is selected (1/2 and 1/9 from the menu).
int GraphListFraction(int index, int inForce);
// From the view's settings (not from the record).
VamViewParValues VamViewParLoad(const VamViewParams& view);
// Default: the record's defaults copy (the fraction as its list index).
void VamViewParDefault(VamViewParValues& values, const VamViewParams& defaults);
// View all: low = one bin, high = half the rate less one bin, within 0.1 … 100000 Hz.
void VamViewParViewAll(VamViewParValues& values, float binWidth, float sampleRate);
// The fraction OK stores: the selected entry's, or the one in force when no entry is selected.
int VamViewParFraction(const VamViewParValues& values);
// OK and Update: into a settings record (the record, or the view's copy);
// the frequency limits only when low < high.
void VamViewParStore(const VamViewParValues& values, VamViewParams& params);
