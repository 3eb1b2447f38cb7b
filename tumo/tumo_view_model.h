// The impedance graph without a window: its ranges and their four
// operations, fit, the font size class, the axis labels and frequency lines,
// the phase scale, the read-out texts, the layout, the graph setup's check and
// the cursor keys' step.
#pragma once

#include <string>
#include <vector>

#include "tumo/tumo_curve.h"
#include "tumo/tumo_records.h"

struct TumoViewRanges {
    float frLow = 20.f, frHigh = 20000.f, top = 50.f, bottom = 0.f;
    bool showPhase = true;
};
TumoViewRanges TumoViewRangesInitial(const TumoGraphRange& g);
// The four range operations; true when the change was taken.
// Top: d < 0 raises it (up to 1e6), d > 0 lowers it (down to bottom + 0.1),
// by a tenth-rounded half ohm below a range of 5, else by a step of the range.
bool TumoRangeTop(TumoViewRanges& r, int d);
// Bottom: the same steps by the bottom's own value; d < 0 lowers it (not
// below 0), d > 0 raises it (up to top - 0.1).
bool TumoRangeBottom(TumoViewRanges& r, int d);
// Low frequency: d ≤ 0 up the range spin table (not above half the high
// frequency), d > 0 down it.
bool TumoRangeLowFreq(TumoViewRanges& r, int d);
// High frequency: d ≤ 0 up the table, d > 0 down it (not below twice the low one).
bool TumoRangeHighFreq(TumoViewRanges& r, int d);
// Top just above the curve's maximum (with a fifth more room when the phase
// is shown); the bottom lowered to the minimum's floor, never raised.
void TumoFitRange(TumoViewRanges& r, const TumoCurve& c);

enum class TumoFontSize { Small, Medium, Large };
// Small below 500 × 350, large from 800 × 500, medium between.
TumoFontSize TumoFontSizeFor(int width, int height);
std::string TumoMagnitudeLabel(float value, const TumoViewRanges& r);  // "%7.2f" or "%7.1f"
std::string TumoFrequencyLabel(double hz);                              // "%d" or "%dk"
struct TumoAxisLine {
    double log10f;
    bool decade;
    std::string label;  // "" = none
};
// The decade lines and the sub-decade lines 2 .. 9 inside the range; sub
// lines 2 and 5 are labelled when low ≥ 1, high/low ≤ 20000 and the plot is
// at least 300 pixels wide.
std::vector<TumoAxisLine> TumoFrequencyLines(const TumoViewRanges& r, int plotWidth);
// World y on the magnitude scale for a phase in degrees: -360..90 over bottom..top
double TumoPhaseWorldY(double degrees, const TumoViewRanges& r);
// "Cursor: %.2f Hz, %.2f Ohm, %.1f deg" (without the phase: "Cursor: %.2f Hz, %.2f Ohm");
// an empty curve reads as point 0 of zeros.
std::string TumoCursorText(const TumoCurve& c, bool showPhase);
std::string TumoAverageText(int avgType, int count);  // "Avg:Exp" or "Avg:%d"
// Graph setup's OK and Update: "" or "Max value must be greater than min value!"
std::string TumoViewParCheck(float maximum, float minimum);

// The plot rectangle inside a client area of w × h, given the extent of
// "01234567" in the number font: margins of textW/16 + textW left and right,
// 3 textH above and below.
struct TumoPlotRect {
    int left, top, right, bottom;
};
TumoPlotRect TumoPlotLayout(int w, int h, int textW, int textH);

// Keys: the cursor step grows by one per repeat and returns to 1 on release.
class TumoCursorKeys {
public:
    int Step() { return step_++; }
    void Release() { step_ = 1; }

private:
    int step_ = 1;
};
