// The linearity window's rules without a window: its dialog values and their
// settings, the graph's four axis modes (log volts or dBV, absolute or
// relative to the excitation), the refit of the excitation range after a file
// was opened, the legend, the overlay list's Add and Replace, the check of the
// graph setup's limits and the list seen by the shared overlay manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_sub_data.h"
#include "korvo/measure/korvo_sub_overlays.h"

// The window's fields in dialog units (times in ms, the rate as its list index).
struct LinearityDlgValues {
    int respY, respX, rateIndex, logSteps, numSteps;
    float fo, start, stop, intgMs, transMs;
};
LinearityDlgValues LinearityValuesFrom(const LinearitySetup& s);
// ms -> s, index -> rate; the fields without a control are kept.
void LinearityValuesStore(const LinearityDlgValues& v, LinearitySetup& s);
// After a choice in one channel combo the other takes the other channel.
void LinearityTieChannels(LinearityDlgValues& v, bool yChanged);

class LinearityGraphModel {
public:
    explicit LinearityGraphModel(LinearityViewSetup* settings);
    // The limits and both flags from the settings again.
    void LoadSetup();
    bool LogMode() const { return logMode_; }
    bool Relative() const { return relative_; }
    // Log mode: log10 of the limits' voltages; dB mode: the dB limits.
    void World(double& xmin, double& ymin, double& xmax, double& ymax) const;
    // A curve point in world units; false when it has no place (a voltage
    // not above 0, or not finite).
    bool Point(float excitationV, float responseV, double& x, double& y) const;
    // The excitation voltage at a world x: 10^x, or 10^(x/20).
    float ExcitationAt(double worldX) const;
    std::string YTitle() const;
    std::string XTitle() const;
    // The cursor point's read-out; "" for an empty curve.
    std::string ReadOut(const LinearityKorvoData& c) const;
    // Labels at 2 and 5 on the x axis: a plot at least 300 pixels wide over at
    // most three decades.
    bool FineXLabels(int plotWidth) const;
    // After a file was opened (the settings read again first): when the
    // excitation range does not hold the curve's first and last excitation,
    // it becomes their dB values, here and in the settings (true). Ends that
    // are not positive and finite, or not ascending, leave it alone.
    bool FitExcitationRange(const LinearityKorvoData& c);

    using LegendRow = KorvoLegendRow;
    // The current curve's title, then every shown overlay; none without
    // overlays; at most rowsThatFit rows.
    std::vector<LegendRow> Legend(const LinearityKorvoData& current,
                                  const std::vector<std::unique_ptr<LinearityKorvoData>>& overlays,
                                  int rowsThatFit) const;

private:
    LinearityViewSetup* settings_;
    LinearityViewSetup v_{};
    bool logMode_ = true, relative_ = false;
};

// A copy of the current curve named by its file title, with an empty path,
// colour (records before it) mod 15, shown, at the list's end; 1.
int LinearityAddOverlay(std::vector<std::unique_ptr<LinearityKorvoData>>& list, const LinearityKorvoData& cur);
// The record at index by such a copy keeping the old colour; 0 for an index
// outside the list.
int LinearityReplaceOverlay(std::vector<std::unique_ptr<LinearityKorvoData>>& list, int index,
                            const LinearityKorvoData& cur);

inline constexpr const char* kLinearityMinMaxMessage = "Min. value must be lower than max. value!";
// The graph setup's values: "" when accepted, else the refusal shown.
std::string LinearitySetupCheck(const LinearityViewSetup& v);

// The linearity overlays as the shared overlay manager sees them.
using LinearityOverlayList = KorvoSubOverlayList<LinearityKorvoData>;
