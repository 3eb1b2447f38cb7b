// The distortion-against-amplitude window's rules without a window: its
// dialog values and their settings, the crest factor of each mode, the
// graph's axes in volts and percent, which x values it shows (drive voltages
// or measured levels), the cursor search over them, the read-out, the fit of
// the voltage axis to an opened file, the legend, the overlay list's Add and
// Replace and the check of the graph setup's limits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_sub_data.h"
#include "korvo/measure/korvo_sub_overlays.h"

// The window's fields in dialog units (times in ms, the rate as its list index).
struct DistVStepDlgValues {
    int mode, respCh, rateIndex, logSteps, numSteps;
    float fo, start, stop, intgMs, transMs;
};
DistVStepDlgValues DistVStepValuesFrom(const DistVStepSetup& s);
// ms -> s, index -> rate; the fields without a control are kept.
void DistVStepValuesStore(const DistVStepDlgValues& v, DistVStepSetup& s);
// Peak over rms of a mode's signal: THD one sine, DIN and SMPTE two tones
// 4 : 1, CCIF two tones 1 : 1 (a mode outside 0..4 counts as the nearest).
float DistVStepCrest(int mode);
// The mode list's texts, by mode.
inline constexpr const char* kDistVStepModeNames[] = {"THD", "DIN IMD (250Hz+ 8kHz)", "SMPTE IMD (60Hz+7kHz)",
                                                       "CCIF IMD (13+14 kHz)", "CCIF IMD (19+20 kHz)"};

class DistVStepGraphModel {
public:
    explicit DistVStepGraphModel(DistVStepViewSetup* settings);
    // The axes and flags from the settings again (every paint, after the setup
    // dialog): Low..High volts, 0..top percent; a log x axis from a Low not
    // above 0 starts at 0.001 V; a log y axis spans the decades below the
    // nice value of the top.
    void Rescale();

    double xmin = 0.1, xmax = 1, ymin = 0, ymax = 20;  // volts and percent, not logarithms
    bool logX = true, logY = true, xMeasured = true;
    int decades = 5;

    // The x values a curve shows: its measured levels or its drive voltages.
    const float* XValues(const DistortionKorvoData& c) const;
    // The records' cursor search over the x values shown; a result >= 0
    // becomes the curve's cursor.
    int FindCursor(DistortionKorvoData& c, float x) const;
    // Labels at 2 and 5 on a log x axis: a plot at least 300 pixels wide over
    // at most three decades.
    bool FineXLabels(int plotWidth) const;
    // "Crsr:1.00V, THD:1.00%" of the cursor point; "" for an empty curve.
    std::string ReadOut(const DistortionKorvoData& c) const;
    // After a file was opened: when the curve's first or last drive voltage
    // lies outside the axis, the axis becomes the two (also while the measured
    // levels are shown), here and in the settings (true). Ends not above 0 or
    // without span leave the axis alone.
    bool FitToData(const DistortionKorvoData& c);
    // Whether a point of a curve has a place on the axes.
    bool HasPlace(double x, double y) const;

    using LegendRow = KorvoLegendRow;
    // The current curve's title, then every shown overlay; none without
    // overlays; at most rowsThatFit rows.
    std::vector<LegendRow> Legend(const DistortionKorvoData& current,
                                  const std::vector<std::unique_ptr<DistortionKorvoData>>& overlays,
                                  int rowsThatFit) const;

private:
    DistVStepViewSetup* settings_;
};

// A copy of the current curve named by its file title, with an empty path,
// colour (records before it) mod 15, shown, at the list's end; 1.
int DistVStepAddOverlay(std::vector<std::unique_ptr<DistortionKorvoData>>& list, const DistortionKorvoData& cur);
// The record at index by such a copy keeping the old colour; outside the list nothing.
void DistVStepReplaceOverlay(std::vector<std::unique_ptr<DistortionKorvoData>>& list, int index,
                             const DistortionKorvoData& cur);
// The graph setup's values: "" when accepted, else the refusal shown.
std::string DistVStepSetupCheck(const DistVStepViewSetup& v);

// The distortion overlays as the shared overlay manager sees them.
using DistVStepOverlayList = KorvoSubOverlayList<DistortionKorvoData>;
