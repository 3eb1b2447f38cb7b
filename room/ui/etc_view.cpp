/*
 * Paints the envelope that the model holds and redraws when new samples arrive. Draw stores the
 * layout first and gives the model the plot width; DrawAxes and DrawCurve read that stored layout,
 * so they depend on this order. Both take the time scale from the model's navigation state, which
 * the key and mouse bindings also receive. The shared frame goes on last, over the grid and curve.
 */
#include "room/ui/etc_view.h"

#include <algorithm>

#include <wx/dc.h>

#include "room/ui/graph_view.h"

#include "platform/numbers.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_fonts.h"

namespace {

constexpr int kLevelDivisions = 10, kTimeDivisions = 5;

// Fills with spaces on the left, so "3.0" at width 5 becomes "  3.0"; text already that long is
// returned unchanged.
std::string Padded(const std::string& s, std::size_t width) {
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

}  // namespace

CEtcView::CEtcView() : GraphWindow(kWindowClass) {
    BindTraceEvents(*this, pointer_, model.nav, xInMs, false,
                    [this](NavKey key, NavModifiers mods) { return model.Key(key, mods); });
}

void CEtcView::SetData(const PirParams& header, const float* samples, int windowType) {
    model.SetData(header, samples, windowType);
    // Samples may be set before the window has been created; without a handle there is nothing to
    // repaint yet.
    if (GetHandle()) Redraw();
}

GraphWindow::PlotLayout CEtcView::LayoutFor(wxDC& dc, const wxRect& area) const {
    PlotLayout l = MakeLayout(dc, area, 2.5, 3, 0.375);
    return l;
}

void CEtcView::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    model.SetPlotWidth(l.plot.width);
    FillLayout(dc, l);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawAxes(dc);
    // With no plot area or no samples the axes, texts and frame are still drawn.
    if (l.plot.width > 0 && l.plot.height > 0 && model.nav.Count() > 0) DrawCurve(dc);

    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    // GetBottom is the last row inside the area, so + 1 gives its lower edge. With l.h at 16 the
    // text starts 20 pixels above that edge.
    const int y = area.GetBottom() + 1 - l.h - l.h / 4;
    dc.DrawText(wxString::FromUTF8(model.CursorReadOut()), l.bottom.x, y);
    // The gate read-out needs a marker and starts halfway along the strip, on the same line as the
    // cursor read-out.
    if (model.nav.HasMarker())
        dc.DrawText(wxString::FromUTF8(model.GateReadOut(SorvGateInMetersGet() != 0)),
                    l.bottom.x + l.bottom.width / 2, y);
    const wxString zoom = wxString::FromUTF8(model.ZoomText());
    const wxSize ze = dc.GetTextExtent(zoom);
    dc.DrawText(zoom, l.plot.GetRight() - ze.x, l.plot.y - ze.y - l.h / 5);

    FinishRoomGraph(*this, dc, l);
}

void CEtcView::DrawAxes(wxDC& dc) {
    const PlotLayout& l = layout_;
    const PirNavigation& nav = model.nav;
    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    const wxString title = wxString::FromUTF8(model.AxisTitle());
    dc.DrawText(title, l.plot.x + 3, l.plot.y - dc.GetTextExtent(title).y - 3);

    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    // Ten divisions need eleven labels, but the top and bottom lines are left to the frame. With
    // top 0 and range 60, k = 3 is labelled -18.0.
    for (int k = 0; k <= kLevelDivisions; ++k) {
        const int y = l.plot.y + k * l.plot.height / kLevelDivisions;
        if (k > 0 && k < kLevelDivisions) dc.DrawLine(l.plot.x, y, l.plot.GetRight(), y);
        const wxString label = wxString::FromUTF8(
            Padded(plat::FormatFixed(model.top - k * model.range / kLevelDivisions, 1), 5));
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 5 - e.x, y - e.y / 2);
    }
    // The right edge gets no number, because the unit is written there.
    for (int k = 0; k < kTimeDivisions; ++k) {
        const int x = k * l.plot.width / kTimeDivisions;
        if (k > 0) dc.DrawLine(l.plot.x + x, l.plot.y, l.plot.x + x, l.plot.GetBottom());
        // Turns a plot column into a sample number. At x = 200 with first = 1000, 4 samples per
        // pixel give 1800, while 8 pixels per sample (and 1 sample per pixel) give 1025. The max
        // prevents a division by zero.
        const int s = x * nav.samplesPerPixel / std::max(nav.pixelsPerSample, 1) + nav.first;
        const std::string text =
            xInMs ? Padded(plat::FormatFixed(s * double(model.msPerSample), 2), 8) : std::to_string(s);
        const wxString label = wxString::FromUTF8(text);
        dc.DrawText(label, l.plot.x + x - dc.GetTextExtent(label).x / 2, l.plot.GetBottom() + l.h / 2);
    }
    const wxString unit = xInMs ? wxS("ms") : wxS("samples");
    dc.DrawText(unit, l.plot.GetRight() - 4 - dc.GetTextExtent(unit).x, l.plot.GetBottom() + l.h / 2);
}

void CEtcView::DrawCurve(wxDC& dc) {
    const PlotLayout& l = layout_;
    PirNavigation& nav = model.nav;
    // When the fit fails nothing is drawn here, not even the cursor or the marker.
    if (!nav.FitToPlot()) return;
    const int s = std::max(nav.samplesPerPixel, 1), p = std::max(nav.pixelsPerSample, 1), n = nav.Count();
    const double bottom = model.top - model.range, top = model.top;
    mapper_.SetDeviceRect(&dc, l.plot);
    // World x counts plot columns and world y is in dB, so columns go to the mapper unconverted.
    mapper_.SetWorldRect(0, bottom, l.plot.width, top);
    mapper_.SetClip();
    // The cursor and the marker.
    for (const auto& [at, pen] : {std::pair{nav.cursor, GraphPenSet::kCursor}, std::pair{nav.marker, GraphPenSet::kMarker}}) {
        // A position outside the record is skipped, and so is one whose column is scrolled out of
        // the plot.
        if (at < 0 || at >= n) continue;
        const int x = nav.ColumnOf(at);
        if (x < 0 || x > l.plot.width) continue;
        dc.SetPen(Pens().Pen(pen));
        mapper_.MoveTo(x, bottom);
        mapper_.LineTo(x, top);
    }
    dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
    const wxColour mark = ColorRefToWx(Colors().plot1);
    // x marks the right end of a step and the point is drawn at its left end, x - p. The first
    // point has to move the pen, since there is no earlier point to draw from.
    bool started = false;
    // A record without signal has no envelope to draw, only the cursor and the marker.
    for (int x = p; model.hasSignal && x <= l.plot.width; x += p) {
        const int k0 = nav.SampleOfDrawnColumn(x - p);
        if (k0 >= n) break;
        float v = model.envelope[std::size_t(k0)];
        // When several samples share a column the largest is drawn, so short peaks survive zooming
        // out: k0 = 100 and s = 4 take samples 100 to 103. With p above 1 a step stands for one
        // sample and the loop body does not run.
        for (int k = k0 + 1; k < std::min(k0 + (p > 1 ? 1 : s), n); ++k) v = std::max(v, model.envelope[std::size_t(k)]);
        // Levels beyond the dB range run along the plot's edge.
        const double y = std::clamp(double(v), bottom, top);
        if (!started) mapper_.MoveTo(x - p, y);
        else mapper_.LineTo(x - p, y);
        started = true;
        // At 8 pixels per sample there is room to mark the samples: eight points form a ring
        // around the position. The curve's pen and start point are then set again, so the next
        // LineTo continues from this sample.
        if (p == 8) {
            const int px = mapper_.WorldToPixelX(x - p), py = mapper_.WorldToPixelY(y);
            dc.SetPen(wxPen(mark));
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx || dy) dc.DrawPoint(px + dx, py + dy);
            dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
            mapper_.MoveTo(x - p, y);
        }
    }
    // Draw writes its read-outs outside the plot after this, where the clip would cut them off.
    mapper_.ResetClip();
}
