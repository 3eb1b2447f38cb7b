/*
 * Draws the magnitude and the harmonic curves of a model, with their grid, cursor, read-outs and
 * legend. Draw first settles the model's pending work, then sets up the mapper and paints from the
 * grid outwards to the legend. The same mapper later turns mouse positions into grid points, so
 * these follow the last drawing. The cursor is held by both the window and the model, and Draw
 * brings the two into step.
 */
#include "frwin/fr_dist_view.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "audio/fr_comp.h"
#include "frwin/fr_graph_axes.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_colors.h"

CFrDistView::CFrDistView() : GraphWindow("FrCtrlClass") {
    // The model keeps a pointer to the shared settings record besides loading its starting values
    // from it.
    model.settings = SorvFrViewParamsGet();
    model.LoadFrom(*SorvFrViewParamsGet());
}

bool CFrDistView::ThickLines() const { return SorvFrViewParamsGet()->thickLine != 0; }

bool CFrDistView::SetSpectrum(const PirParams& header, const float* samples, const FrDistParams& windows) {
    if (!model.SetSpectrum(header, samples, windows)) return false;
    // Without a window handle there is nothing to paint, so a spectrum may be set before the
    // window exists.
    if (GetHandle()) Redraw();
    return true;
}

int CFrDistView::CursorFromPoint(const wxPoint& p) const {
    // The x axis holds log10 of the frequency, so the mapped value is raised back to hertz: 3.0
    // becomes 1000 Hz.
    return model.FirstPointAtOrAbove(static_cast<float>(std::pow(10.0, mapper_.PixelToWorldX(p.x))));
}

std::vector<CFrDistView::LegendRow> CFrDistView::Legend() const {
    // The squares take the colour of the pen that draws each curve.
    std::vector<LegendRow> rows{{"Magn", Pens().Pen(GraphPenSet::kPlot1).GetColour()}};
    const bool shown[3] = {model.showD2, model.showD3, model.showD4};
    // k = 0 gives "D2" with overlay pen 1 and k = 2 gives "D4" with pen 3. Draw uses the same
    // pens, so a change must be made in both places.
    for (int k = 0; k < 3; ++k)
        if (shown[k]) rows.push_back({"D" + std::to_string(k + 2), Pens().Overlay(k + 1).GetColour()});
    return rows;
}

void CFrDistView::DrawCurve(wxDC& dc, const std::vector<float>& values, int first, int end, const wxPen& pen) {
    // `end` is cut to the shorter of the two vectors, so a count beyond either isn't read. The
    // callers supply a `first` that isn't negative.
    end = std::min(end, static_cast<int>(std::min(values.size(), model.grid.size())));
    if (end - first < 2) return;
    dc.SetPen(pen);
    mapper_.MoveTo(std::log10(model.grid[first]), values[first]);
    for (int i = first + 1; i < end; ++i) mapper_.LineTo(std::log10(model.grid[i]), values[i]);
}

void CFrDistView::Draw(wxDC& dc, const wxRect& area) {
    // Set before ComputeCurves so that a pending recomputation uses the compensation in force now.
    model.compensation = theFrComp.useComp ? &theFrComp : nullptr;
    if (model.recomputePending) model.ComputeCurves();
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    const int h = l.h;
    FillLayout(dc, l);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The fit changes the magnitude axis, so it must come after the curves are computed and before
    // the limits are read below.
    if (model.fitPending) {
        model.FitMagnitude();
        model.fitPending = false;
    }
    const float top = model.magnitudeTop, bottom = model.MagnitudeBottom();
    const float low = model.lowFrequency, high = model.highFrequency;

    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    const wxString title = wxString::FromUTF8(model.Title());
    dc.DrawText(title, l.top.x + 2, l.top.GetBottom() - h / 5 - dc.GetTextExtent(title).y);
    // The frequency title and the magnitude read-out on one line, the
    // harmonics' read-out below it.
    const int areaBottom = area.y + area.height;
    // With h = 16 the upper line starts 36 pixels above the bottom edge and the lower one 20,
    // exactly one h apart.
    const int titleLine = areaBottom - (2 * h + h / 4), harmonicLine = areaBottom - (h / 4 + h);
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(3));
    const wxString freqTitle = wxS("Frequency (Hz)");
    dc.DrawText(freqTitle, l.plot.GetRight() - dc.GetTextExtent(freqTitle).x, titleLine);

    mapper_.SetDeviceRect(&dc, l.plot);
    // The horizontal limits are logarithms, as in DrawCurve and CursorFromPoint: 20 to 20000 Hz
    // becomes about 1.3 to 4.3.
    mapper_.SetWorldRect(std::log10(low), bottom, std::log10(high), top);
    if (!model.timeBandwidth && low < model.TimeBandwidthLimit())
        DrawFrLimitBar(dc, mapper_, l, Pens(), model.TimeBandwidthLimit());
    DrawFrValueGrid(dc, mapper_, l, Pens(), WindowColor(2), low, high, bottom, top, model.Divisions(),
                    [this](float v) { return model.ValueLabel(v); });
    DrawFrFrequencyGrid(dc, mapper_, l, Pens(), WindowColor(2), low, high, bottom, top);

    // Cleared on each drawing, so the accessors return empty lines when there is no spectrum.
    readout_.clear();
    harmonicReadout_.clear();
    if (model.HasSpectrum()) {
        const int first = model.FirstDrawnPoint();
        mapper_.SetClip();
        DrawCurve(dc, model.magnitude, first, FrDistModel::kGridPoints, Pens().Pen(GraphPenSet::kPlot1));
        if (model.showD2) DrawCurve(dc, model.d2, first, model.c2, Pens().Overlay(1));
        if (model.showD3) DrawCurve(dc, model.d3, first, model.c3, Pens().Overlay(2));
        if (model.showD4) DrawCurve(dc, model.d4, first, model.c4, Pens().Overlay(3));
        // The window's cursor is clamped by the model and handed back, so the index into the grid
        // below is the clamped one and later key steps start from it.
        model.cursor = cursor;
        model.ClampCursor();
        cursor = model.cursor;
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        const double x = std::log10(model.grid[static_cast<std::size_t>(cursor)]);
        mapper_.MoveTo(x, bottom);
        mapper_.LineTo(x, top);
        // The read-outs lie below the plot, so clipping must end before they are drawn.
        mapper_.ResetClip();
        readout_ = model.Readout();
        harmonicReadout_ = model.HarmonicReadout();
        dc.SetFont(l.small);
        dc.SetTextForeground(WindowColor(2));
        dc.DrawText(wxString::FromUTF8(readout_), l.plot.x, titleLine);
        if (!harmonicReadout_.empty()) dc.DrawText(wxString::FromUTF8(harmonicReadout_), l.plot.x, harmonicLine);
    }

    // The legend right of the plot, bottom up.
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    int row = 1;
    for (const LegendRow& r : Legend()) {
        // Rows count upwards from the plot's bottom: with h = 16, "Magn" starts 16 pixels above it
        // and the next entry 32.
        const int textTop = l.plot.GetBottom() - row * h;
        dc.DrawText(wxString::FromUTF8(r.text), l.plot.GetRight() + 16, textTop);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(r.colour));
        dc.DrawRectangle(l.plot.GetRight() + 6, textTop + 5, 6, 6);
        dc.SetBrush(wxNullBrush);
        ++row;
    }

    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    DrawNameStamp(dc, l);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}
