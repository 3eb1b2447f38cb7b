/*
 * Puts the closing frame over an already drawn plot; the transparent brush keeps the rectangle
 * from being filled and hiding the curve.
 */
#include "room/ui/graph_view.h"

#include <wx/dc.h>

void FinishRoomGraph(const GraphWindow& graph, wxDC& dc, const GraphWindow::PlotLayout& l) {
    dc.SetPen(graph.Pens().Pen(GraphPenSet::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
    dc.SetFont(l.medium);
    dc.SetTextForeground(graph.WindowColor(3));
    graph.DrawNameStamp(dc, l);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}
