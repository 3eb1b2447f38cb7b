/*
 * Draws the value grid, the log frequency grid and the limit bar straight onto the device context,
 * converting world positions to pixels through the caller's mapper. The frequencies passed in are
 * in Hz and go through log10, so low, high and limit must be above zero. Lines run between the
 * given world bounds, while labels are set off from the plot rectangle in pixels. Each function
 * leaves its pen, and the two grids also their text colour, selected in the context.
 */
#include "frwin/fr_graph_axes.h"

#include <cmath>

#include <wx/dc.h>

#include "frwin/fr_model.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_helpers.h"

void DrawFrValueGrid(wxDC& dc, CPlotMapper& mapper, const GraphWindow::PlotLayout& l, const GraphPenSet& pens,
                     const wxColour& labelColour, float low, float high, float bottom, float top, int divisions,
                     const std::function<std::string(float)>& label) {
    const double logLow = std::log10(low), logHigh = std::log10(high);
    // Also keeps the division below from dividing by zero. With bottom 40, top 90 and 10
    // divisions, one step is 5.
    if (divisions <= 0) divisions = 10;
    const float division = (top - bottom) / static_cast<float>(divisions);
    dc.SetPen(pens.Pen(GraphPenSet::kGrid));
    // Positions are multiplied out from i rather than summed, so rounding does not build up. The
    // line at the top is left out here, though the label loop includes it.
    for (int i = 0; i < divisions; ++i) {
        mapper.MoveTo(logLow, bottom + i * division);
        mapper.LineTo(logHigh, bottom + i * division);
    }
    dc.SetTextForeground(labelColour);
    for (int i = 0; i <= divisions; ++i) {
        const wxString text = wxString::FromUTF8(label(bottom + i * division));
        const wxSize e = dc.GetTextExtent(text);
        dc.DrawText(text, l.plot.x - 3 - e.x, mapper.WorldToPixelY(bottom + i * division) - e.y / 2);
    }
}

void DrawFrFrequencyGrid(wxDC& dc, CPlotMapper& mapper, const GraphWindow::PlotLayout& l, const GraphPenSet& pens,
                         const wxColour& labelColour, float low, float high, float bottom, float top) {
    const double logLow = std::log10(low), logHigh = std::log10(high);
    const bool dense = FrDenseLabels(low, high, l.plot.width, SorvDenseFrLabelsGet() != 0);
    dc.SetTextForeground(labelColour);
    auto label = [&](double logF) {
        std::string text;
        FormatFreqLabel(text, static_cast<float>(std::pow(10.0, logF)));
        const wxString s = wxString::FromUTF8(text);
        const wxSize e = dc.GetTextExtent(s);
        dc.DrawText(s, mapper.WorldToPixelX(logF) - e.x / 2, l.plot.GetBottom() + l.h / 2);
    };
    // Starting at the whole decade below low keeps the sub-lines of a partly visible decade. With
    // low = 25, d starts at 1: the 10 Hz line is skipped, and 30 to 90 Hz are still drawn.
    for (double d = std::floor(logLow); d <= logHigh; d += 1.0) {
        if (d >= logLow) {
            dc.SetPen(pens.Pen(GraphPenSet::kGrid));
            mapper.MoveTo(d, bottom);
            mapper.LineTo(d, top);
            label(d);
        }
        for (int j = 2; j <= 9; ++j) {
            const double x = d + std::log10(j);
            // Both ends are excluded, so no sub-line falls on the plot's left or right edge.
            if (x <= logLow || x >= logHigh) continue;
            dc.SetPen(pens.Pen(GraphPenSet::kSubgrid));
            mapper.MoveTo(x, bottom);
            mapper.LineTo(x, top);
            if (dense && (j == 2 || j == 5)) label(x);
        }
    }
}

void DrawFrLimitBar(wxDC& dc, CPlotMapper& mapper, const GraphWindow::PlotLayout& l, const GraphPenSet& pens,
                    float limit) {
    dc.SetPen(pens.Pen(GraphPenSet::kCursor));
    const int x = mapper.WorldToPixelX(std::log10(limit));
    for (int dy : {3, 4}) dc.DrawLine(l.plot.x, l.plot.GetBottom() - dy, x, l.plot.GetBottom() - dy);
}
