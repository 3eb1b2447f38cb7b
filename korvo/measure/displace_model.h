// The displacement window's rules without a window: its dialog values and
// their settings, the crest factor of the step signal, the empty record's
// header taken from the fields, and the graph's axes (distortion on the left,
// cone displacement on the right, the drive voltage across), the refit of the
// voltage axis after a file was opened, the legend, the curves in world
// units, the cursor read-outs, the right axis's labels and the check of the
// graph setup's limits.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_sub_data.h"

// The window's fields in dialog units (times in ms, the rate as its list index).
struct DisplaceDlgValues {
    int respCh, rateIndex, sensor, logSteps, numSteps, imd;
    float sensitivity, start, stop, thdBreak, f1, intgMs, transMs;
};
DisplaceDlgValues DisplaceValuesFrom(const DisplaceSetup& s);
// ms -> s, index -> rate; the fields without a control are kept.
void DisplaceValuesStore(const DisplaceDlgValues& v, DisplaceSetup& s);
// Peak over rms of the step signal: two tones 4 : 1 with the IMD test, else one sine.
float DisplaceCrest(bool imd);
// A record without steps takes f1, the sensor and the IMD switch from the
// fields (cursor 0), so that its empty graph shows the legend and axes of the
// coming run; a record with steps is left alone.
void DisplacePrepareEmpty(const DisplaceDlgValues& v, DisplaceKorvoData& d);

class DisplaceGraphModel {
public:
    explicit DisplaceGraphModel(DisplaceViewSetup* settings);
    // The ranges and flags from the settings again (every paint and after
    // the setup dialog). A log x axis starts at 0.001 V for a low limit not
    // above 0; a log y axis runs over `decades` decades below the nice values
    // of both tops.
    void Rescale();

    // Limits in data units (not logarithms).
    double xmin = 0.1, xmax = 10, y1min = 0, y1max = 20, y2min = 0, y2max = 10;
    bool logX = false, logY = false;
    int decades = 3;

    // After a file was opened (the settings read again first): when the
    // record's first voltage lies below xmin or its last above xmax, the
    // voltage axis becomes the two, here and in the settings (true). Ends not
    // above 0, not finite or not ascending leave it alone.
    bool FitToData(const DisplaceKorvoData& d);

    struct LegendRow {
        std::string text;
        int plotPen;  // 1..6
    };
    // THD always; D2 and D3 with the switch and points; MD2 and MD3 with the
    // record's IMD flag; Dx with its displacement flag.
    std::vector<LegendRow> Legend(const DisplaceKorvoData& d) const;

    struct Curve {
        int plotPen;      // 1..6
        bool rightAxis;   // displacement: drawn against y2min..y2max
        std::vector<std::pair<double, double>> points;  // world units: log10 on a log axis
    };
    // The curves the graph draws over the record's steps, in the order of
    // the legend; a value without place (not finite, or not above 0 on a log
    // axis) is left out of its polyline.
    std::vector<Curve> Curves(const DisplaceKorvoData& d) const;

    // The cursor step's read-outs: line 1 and line 2 ("" is not drawn); both
    // "" without steps.
    std::vector<std::string> ReadOut(const DisplaceKorvoData& d) const;

    struct AxisLabel {
        double position;  // world units of the right axis
        std::string text;
    };
    // The right axis: one label per decade of the displacement range on a
    // log axis, else eleven beside the distortion grid; none without
    // displacement.
    std::vector<AxisLabel> RightAxis(const DisplaceKorvoData& d) const;
    std::vector<std::string> RightAxisLabels(const DisplaceKorvoData& d) const;

private:
    DisplaceViewSetup* settings_;
    DisplaceViewSetup v_{};
};

// The graph setup's values: "" when accepted, else the refusal shown.
std::string DisplaceSetupCheck(const DisplaceViewSetup& v);
