#include "meters/band_graph_ui.h"

#include <wx/dc.h>

#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_fonts.h"

void DrawBandGraphTitles(GraphWindow& g, wxDC& dc, const wxRect& area, const char* title, const char* unit,
                         const char* axisTitle) {
    const GraphWindow::PlotLayout& l = g.LastLayout();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(theGraphFonts.LargeFont(area));
    dc.SetTextForeground(g.WindowColor(3));
    const wxSize extent = dc.GetTextExtent(wxString::FromUTF8(title));
    const int titleY = l.plot.y - extent.y / 5 - extent.y;
    dc.DrawText(wxString::FromUTF8(unit), l.top.x + 2, titleY);
    dc.DrawText(wxString::FromUTF8(title), l.plot.x + (l.plot.width - extent.x) / 2, titleY);
    dc.SetFont(l.small);
    const wxSize axis = dc.GetTextExtent(wxString::FromUTF8(axisTitle));
    dc.DrawText(wxString::FromUTF8(axisTitle), l.plot.GetRight() + 1 - axis.x, area.GetBottom() + 1 - l.h / 4 - axis.y);
}

void DrawBandLevelGrid(GraphWindow& g, wxDC& dc, CPlotMapper& m, double bottom, double top, int parts) {
    const GraphWindow::PlotLayout& l = g.LastLayout();
    const double division = (top - bottom) / 10;
    if (SorvGridStyleGet() == 0) {
        dc.SetPen(g.Pens().Pen(GraphPenSet::kSubgrid));
        for (int i = 0; i < 10; ++i)
            for (int j = 1; j < parts; ++j) {
                const int y = m.WorldToPixelY(bottom + (i + double(j) / parts) * division);
                dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
            }
    }
    dc.SetPen(g.Pens().Pen(GraphPenSet::kGrid));
    dc.SetTextForeground(g.WindowColor(2));
    dc.SetFont(l.small);
    for (int k = 0; k <= 10; ++k) {
        const double v = bottom + k * division;
        const int y = m.WorldToPixelY(v);
        dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
        const wxString label = wxString::Format("%.2f", v);
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 2 - e.x, y - e.y / 2);
    }
}

void DrawWorldPolyline(CPlotMapper& m, const std::vector<std::pair<double, double>>& points) {
    if (points.empty()) return;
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
    dc.DrawText(text, l.plot.x + 2, area.GetBottom() + 1 - l.h / 4 - dc.GetTextExtent(text).y);
}

void FinishBandGraph(GraphWindow& g, wxDC& dc) {
    const GraphWindow::PlotLayout& l = g.LastLayout();
    dc.SetPen(g.Pens().Pen(GraphPenSet::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
    dc.SetFont(l.medium);
    g.DrawNameStamp(dc, l);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}
