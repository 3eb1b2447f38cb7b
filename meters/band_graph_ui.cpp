/*
 * Draws the axes of a band-level graph on a wxDC and gives its window a band cursor moved by the
 * arrow keys. DrawBandGraphAxes sets up the mapper it is handed, after which world coordinates are
 * log10 of the frequency across and dB upwards. The cursor line, the polyline and the hit test use
 * mapper_ and layout_, so both must match the current axes before these run. FinishBandGraph
 * belongs at the end of a paint, since its frame goes over the curves and it takes pen, brush and
 * font out of the dc.
 */
#include "meters/band_graph_ui.h"

#include <cmath>
#include <string>

#include <wx/dc.h>

#include "meters/band_graph.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_helpers.h"

namespace {

constexpr double kLowHz = 16, kHighHz = 20000;
// The third-octave centres from 20 Hz to 20 kHz but every third (the octaves,
// drawn with the grid pen).
constexpr double kThirdOctaveLines[] = {20,   25,   40,   50,   80,   100,  160,   200,   315,  400,  630,
                                        800,  1250, 1600, 2500, 3150, 5000, 6300, 10000, 12500, 20000};
constexpr double kOctaveLines[] = {16, 31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

}  // namespace

void DrawBandGraphAxes(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, const wxRect& area,
                       CPlotMapper& mapper, const wxString& title, const wxString& unit, double bottom, double top) {
    // GetBottom is the last row inside a wxRect, so one is added to get the edge: y 0 and height
    // 100 give 99 + 1 = 100.
    const int areaBottom = area.GetBottom() + 1;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(theGraphFonts.LargeFont(area));
    dc.SetTextForeground(graph.WindowColor(3));
    const wxSize titleSize = dc.GetTextExtent(title);
    const int titleY = l.plot.y - titleSize.y / 5 - titleSize.y;
    dc.DrawText(unit, l.top.x + 2, titleY);
    dc.DrawText(title, l.plot.x + (l.plot.width - titleSize.x) / 2, titleY);
    dc.SetFont(l.small);
    const wxSize axis = dc.GetTextExtent("Frequency band (Hz)");
    dc.DrawText("Frequency band (Hz)", l.plot.GetRight() + 1 - axis.x, areaBottom - l.h / 4 - axis.y);

    mapper.SetDeviceRect(&dc, l.plot);
    // The axis runs from 1.204 to 4.301 in log10, which puts 1000 Hz, at 3, about 58 % of the way
    // across.
    mapper.SetWorldRect(std::log10(kLowHz), bottom, std::log10(kHighHz), top);
    const double division = (top - bottom) / 10;
    const GraphPenSet& pens = graph.Pens();

    // Sub-grid: the level divisions' parts and the third-octave lines.
    if (SorvGridStyleGet() == 0) {
        dc.SetPen(pens.Pen(GraphPenSet::kSubgrid));
        // For -58 to -7 dB a division is 5.1 dB, rounded to 5 and so split into 5 parts of 1.02
        // dB, provided it is at least 25 pixels high.
        const int parts = BandGraphSubGridParts(division, l.plot.height / 10);
        for (int i = 0; i < 10; ++i)
            for (int j = 1; j < parts; ++j) {
                const int y = mapper.WorldToPixelY(bottom + (i + double(j) / parts) * division);
                // DrawLine leaves out its end point, hence the end one pixel beyond the plot.
                dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
            }
    }
    // Set again because the block above, which other grid styles skip, may not have chosen this
    // pen; the frequency lines are drawn in every style.
    dc.SetPen(pens.Pen(GraphPenSet::kSubgrid));
    for (double f : kThirdOctaveLines) {
        const int x = mapper.WorldToPixelX(std::log10(f));
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
    }
    // Grid with its labels.
    dc.SetPen(pens.Pen(GraphPenSet::kGrid));
    dc.SetTextForeground(graph.WindowColor(2));
    for (int k = 0; k <= 10; ++k) {
        const double v = bottom + k * division;
        const int y = mapper.WorldToPixelY(v);
        dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
        const wxString label = wxString::Format("%.2f", v);
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 2 - e.x, y - e.y / 2);
    }
    for (double f : kOctaveLines) {
        const int x = mapper.WorldToPixelX(std::log10(f));
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
        std::string label;
        FormatFreqLabel(label, float(f));
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, x - e.x / 2, l.plot.GetBottom() + 1 + e.y / 2);
    }
}

BandGraphWindow::BandGraphWindow(const char* windowClassName) : GraphWindow(windowClassName) {
    Bind(wxEVT_KEY_DOWN, &BandGraphWindow::OnKey, this);
    // Taken without Skip, so the wheel event goes no further.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

int BandGraphWindow::CursorFromPoint(const wxPoint& p) const {
    if (BandCount() == 0) return -1;
    // Undoes the log10 of the axis: a world x of 3 becomes 1000 Hz, which BandUnder turns into a
    // band index.
    return BandUnder(std::pow(10.0, mapper_.PixelToWorldX(p.x)));
}

void BandGraphWindow::StepCursorByKey(int direction) {
    const int n = BandCount();
    // The cursor stops at the first and last band, and without bands neither branch moves it.
    if (direction < 0 && cursor > 0) --cursor;
    else if (direction > 0 && cursor < n - 1) ++cursor;
    Redraw();
}

void BandGraphWindow::OnKey(wxKeyEvent& e) {
    switch (e.GetKeyCode()) {
        case WXK_LEFT: StepCursorByKey(-1); break;
        case WXK_RIGHT: StepCursorByKey(1); break;
        case WXK_UP:
        // Up and Down are swallowed here, while the keys not listed are skipped on to further
        // handlers.
        case WXK_DOWN: break;
        default: e.Skip();
    }
}

void BandGraphWindow::DrawBandCursor(wxDC& dc, const wxRect& area, double f, const std::string& readout,
                                     const wxColour& colour) {
    const PlotLayout& l = layout_;
    dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
    const int x = mapper_.WorldToPixelX(std::log10(f));
    dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
    dc.SetFont(l.small);
    dc.SetTextForeground(colour);
    const wxString text = wxString::FromUTF8(readout);
    // Same distance from the bottom as the axis title, but at the left edge, so the two share a
    // line.
    dc.DrawText(text, l.plot.x + 2, area.GetBottom() + 1 - l.h / 4 - dc.GetTextExtent(text).y);
}

void BandGraphWindow::Polyline(const std::vector<std::pair<double, double>>& points) {
    // Guards points[0]; a single point only moves the position.
    if (points.empty()) return;
    mapper_.MoveTo(points[0].first, points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i) mapper_.LineTo(points[i].first, points[i].second);
}

void BandGraphWindow::FinishBandGraph(wxDC& dc) {
    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(layout_.plot);
    dc.SetFont(layout_.medium);
    DrawNameStamp(dc, layout_);
    // The null objects deselect this graph's pen, brush and font, so the dc no longer holds them.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}
