/*
 * Draws the common parts of the band graphs and moves their cursor by key. The drawing functions
 * take the plot rectangle and small font from the window's last layout, so the layout must be made
 * before they are called. World values pass through the mapper to pixels, with frequencies as
 * log10. Each function selects the pen or font it needs, except DrawWorldPolyline, which uses the
 * pen already set. FinishBandGraph belongs at the end, because it draws the frame over the rest
 * and deselects the drawing tools.
 */
#include "meters/ui/band_graph_ui.h"

#include <cmath>

#include <wx/dc.h>

#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_helpers.h"

BandGraphWindow::BandGraphWindow(const char* windowClassName) : GraphWindow(windowClassName) {
    Bind(wxEVT_KEY_DOWN, &BandGraphWindow::OnKey, this);
    // The empty handler does not call Skip, so the wheel event ends here.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

GraphWindow::PlotLayout BandGraphWindow::LayoutFor(wxDC& dc, const wxRect& area) const {
    return MakeLayout(dc, area, 3, 3, 0.5);
}

void BandGraphWindow::StepCursorByKey(int direction) {
    // The count is asked for at each key, since it can change with the graph's data or mode. With
    // a count of 0 the right key leaves the cursor alone.
    const int n = CursorCount();
    if (direction < 0 && cursor > 0) --cursor;
    else if (direction > 0 && cursor < n - 1) ++cursor;
    // Called before the repaint so that a derived graph can take over the new position first; both
    // calls happen even when the cursor is already at its limit.
    CursorMoved();
    Redraw();
}

void BandGraphWindow::OnKey(wxKeyEvent& e) {
    switch (e.GetKeyCode()) {
        case WXK_LEFT: StepCursorByKey(-1); break;
        case WXK_RIGHT: StepCursorByKey(1); break;
        case WXK_UP:
        case WXK_DOWN: break;  // the axes move by their spins only
        // Other keys are passed on, so that shortcuts and dialog navigation can still see them.
        default: e.Skip();
    }
}

wxColour BandGraphWindow::OverlayColour(int colorIndex) const {
    return ColorRefToWx(Colors().OverlayColor(colorIndex));
}

void DrawBandGraphTitles(GraphWindow& g, wxDC& dc, const wxRect& area, const char* title, const char* unit,
                         const char* axisTitle) {
    const GraphWindow::PlotLayout& l = g.LastLayout();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(theGraphFonts.LargeFont(area));
    dc.SetTextForeground(g.WindowColor(3));
    const wxSize extent = dc.GetTextExtent(wxString::FromUTF8(title));
    // The text's lower edge stays a fifth of its height clear of the plot: a title 20 pixels high
    // starts 24 pixels above it. The unit is drawn at the same height.
    const int titleY = l.plot.y - extent.y / 5 - extent.y;
    dc.DrawText(wxString::FromUTF8(unit), l.top.x + 2, titleY);
    dc.DrawText(wxString::FromUTF8(title), l.plot.x + (l.plot.width - extent.x) / 2, titleY);
    dc.SetFont(l.small);
    const wxSize axis = dc.GetTextExtent(wxString::FromUTF8(axisTitle));
    // GetRight and GetBottom return the last pixel inside the rectangle, hence the + 1 to reach
    // its edge.
    dc.DrawText(wxString::FromUTF8(axisTitle), l.plot.GetRight() + 1 - axis.x, area.GetBottom() + 1 - l.h / 4 - axis.y);
}

void DrawBandLevelGrid(GraphWindow& g, wxDC& dc, CPlotMapper& m, double bottom, double top, int parts) {
    const GraphWindow::PlotLayout& l = g.LastLayout();
    const double division = (top - bottom) / 10;
    if (SorvGridStyleGet() == 0) {
        // The sub-grid goes first, so the main grid lines and labels are drawn over it.
        dc.SetPen(g.Pens().Pen(GraphPenSet::kSubgrid));
        for (int i = 0; i < 10; ++i)
            for (int j = 1; j < parts; ++j) {
                // j starts at 1 because the division's own line belongs to the main grid. From 20
                // to 120 with 5 parts, i = 0 and j = 1 give 20 + 0.2 * 10 = 22. The cast keeps j /
                // parts from being an integer division.
                const int y = m.WorldToPixelY(bottom + (i + double(j) / parts) * division);
                dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
            }
    }
    dc.SetPen(g.Pens().Pen(GraphPenSet::kGrid));
    dc.SetTextForeground(g.WindowColor(2));
    dc.SetFont(l.small);
    for (int k = 0; k <= 10; ++k) {
        // Each value is computed from k instead of by repeated addition, so rounding errors do not
        // build up towards the top line.
        const double v = bottom + k * division;
        const int y = m.WorldToPixelY(v);
        dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
        const wxString label = wxString::Format(wxS("%.2f"), v);
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 2 - e.x, y - e.y / 2);
    }
}

void DrawBandFrequencyGrid(GraphWindow& g, wxDC& dc, CPlotMapper& m) {
    static constexpr double kThirds[] = {20,   25,   40,   50,   80,   100,  160,   200,   315,  400,  630,
                                         800,  1250, 1600, 2500, 3150, 5000, 6300, 10000, 12500, 20000};
    static constexpr double kOctaves[] = {16, 31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    const wxRect& plot = g.LastLayout().plot;
    dc.SetPen(g.Pens().Pen(GraphPenSet::kSubgrid));
    for (double f : kThirds) {
        // On the logarithmic axis equal frequency ratios take equal widths: 100 Hz lies at 2, 1000
        // Hz at 3.
        const int x = m.WorldToPixelX(std::log10(f));
        dc.DrawLine(x, plot.y, x, plot.GetBottom() + 1);
    }
    dc.SetPen(g.Pens().Pen(GraphPenSet::kGrid));
    dc.SetFont(g.LastLayout().small);
    dc.SetTextForeground(g.WindowColor(2));
    for (double f : kOctaves) {
        const int x = m.WorldToPixelX(std::log10(f));
        dc.DrawLine(x, plot.y, x, plot.GetBottom() + 1);
        std::string label;
        FormatFreqLabel(label, float(f));
        const wxString text = wxString::FromUTF8(label);
        const wxSize e = dc.GetTextExtent(text);
        dc.DrawText(text, x - e.x / 2, plot.GetBottom() + 1 + e.y / 2);
    }
}

void DrawWorldPolyline(CPlotMapper& m, const std::vector<std::pair<double, double>>& points) {
    if (points.empty()) return;
    // The first point only sets the start, so a single point draws no line.
    m.MoveTo(points[0].first, points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i) m.LineTo(points[i].first, points[i].second);
}

void DrawBandCursor(GraphWindow& g, wxDC& dc, CPlotMapper& m, const wxRect& area, double x,
                    const std::string& readout) {
    const GraphWindow::PlotLayout& l = g.LastLayout();
    dc.SetPen(g.Pens().Pen(GraphPenSet::kCursor));
    const int px = m.WorldToPixelX(x);
    dc.DrawLine(px, l.plot.y, px, l.plot.GetBottom() + 1);
    dc.SetFont(l.small);
    dc.SetTextForeground(g.WindowColor(3));
    const wxString text = wxString::FromUTF8(readout);
    // This is the same distance from the bottom as the axis title, which is right-aligned, so both
    // share one text line.
    dc.DrawText(text, l.plot.x + 2, area.GetBottom() + 1 - l.h / 4 - dc.GetTextExtent(text).y);
}

void FinishBandGraph(GraphWindow& g, wxDC& dc) {
    const GraphWindow::PlotLayout& l = g.LastLayout();
    dc.SetPen(g.Pens().Pen(GraphPenSet::kTick));
    // The transparent brush leaves only the outline; a filled rectangle would cover the curves.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
    dc.SetFont(l.medium);
    g.DrawNameStamp(dc, l);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}
