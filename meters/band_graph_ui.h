// What the band meters' graph windows share: the title and the unit over the
// plot, the axis caption, and the grid of a level axis over 16 Hz … 20 kHz
// (the level divisions' sub-grid, the third-octave lines, the labelled level
// and octave lines) drawn before their curves; the band cursor with its line
// and read-out, moved by a click, a drag and the Left and Right keys.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "shell/ui/graph_window.h"

class wxDC;

// Title (centred over the plot) and unit (at the left of the top margin) in
// the large font and the title colour, "Frequency band (Hz)" in the small
// font at the bottom right; then the mapper set on the plot for log10 f
// from 16 Hz to 20 kHz and bottom … top, and the grid drawn.
void DrawBandGraphAxes(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, const wxRect& area,
                       CPlotMapper& mapper, const wxString& title, const wxString& unit, double bottom, double top);

// A band graph: the cursor on a band, the mapper its drawing sets.
class BandGraphWindow : public GraphWindow {
public:
    // Left and Right move the cursor; Up, Down and the wheel do nothing (the
    // level axis moves by its spins only).
    explicit BandGraphWindow(const char* windowClassName);

    // The plot: the area less w on the left, w/2 on the right and 3h at the
    // top and bottom.
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override { return MakeLayout(dc, area, 3, 3, 0.5); }
    int CursorCount() const override { return BandCount(); }
    int CursorFromPoint(const wxPoint& p) const override;
    void StepCursorByKey(int direction) override;

protected:
    // The record's bands; 0 without a record.
    virtual int BandCount() const = 0;
    // The band under a frequency.
    virtual int BandUnder(double f) const = 0;
    // The cursor's line over the plot at log10 f, and its read-out at the
    // bottom left in the small font and `colour`.
    void DrawBandCursor(wxDC& dc, const wxRect& area, double f, const std::string& readout, const wxColour& colour);

    // Last: the frame around the plot and the program's name; the DC's pen,
    // brush and font released.
    void FinishBandGraph(wxDC& dc);
    // A polyline in world units (log10 f, dB) with the DC's pen.
    void Polyline(const std::vector<std::pair<double, double>>& points);

    CPlotMapper mapper_;

private:
    void OnKey(wxKeyEvent& e);
};
