/*
 * Paints the smoothed frequency-response graph and passes new spectra, smoothing and cursor moves
 * to its model. New data only updates the model and asks for a repaint; Draw later prepares the
 * curves, sets up the mappers and paints axes, curves, overlays, targets and cursor in that order.
 * Frequencies reach the mappers as log10 values. The cursor lives in both view and model: Draw
 * copies the view's into the model, has it clamped and copies it back, so code that moves the
 * cursor must set the view's.
 */
#include "frwin/fr_view.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "audio/fr_comp.h"
#include "frwin/fr_overlays.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_helpers.h"

CFrView::CFrView() : GraphWindow("FrCtrlClass") {
    model.settings = SorvFrViewParamsGet();
    model.LoadFrom(*SorvFrViewParamsGet());
    // Uses the model's setter, not the view's, because the value comes from the record and need
    // not be written back.
    model.SetSmoothing(SorvFrViewParamsGet()->smoothing);
}

bool CFrView::ThickLines() const { return SorvFrViewParamsGet()->thickLine != 0; }

void CFrView::SetSpectrum(const float* packed, int n, float sampleRate, int gatedLength, float delayMs, bool spl,
                          float micSensVPa) {
    // Takes the phase axis from the current settings before the new data goes in. Without a window
    // the model is still updated, and only the repaint is skipped.
    model.TakePhaseAxis(*SorvFrViewParamsGet());
    model.SetSpectrum(packed, n, sampleRate, gatedLength, delayMs, spl, micSensVPa);
    if (GetHandle()) Refresh(false);
}

// No length is passed, so packed must fit the length the model already holds.
void CFrView::UpdateSpectrum(const float* packed, float sampleRate) {
    model.TakePhaseAxis(*SorvFrViewParamsGet());
    model.UpdateSpectrum(packed, sampleRate);
    if (GetHandle()) Refresh(false);
}

void CFrView::SetSmoothing(int n) {
    model.SetSmoothing(n);
    // Kept in the program's record, where the next view's constructor reads it. No repaint is
    // requested here.
    SorvFrViewParamsGet()->smoothing = n;
}

void CFrView::SetCursorAtFrequency(float f) {
    model.SetCursorAtFrequency(f);
    // Without this copy the next Draw would overwrite the model's new cursor with the view's old
    // one.
    cursor = model.cursor;
}

// Undoes the log axis: a world x of 3 is 1000 Hz, and the result is the first point at or above
// it. Gives -1 past the last point. Relies on the mapping set by the last Draw.
int CFrView::CursorFromPoint(const wxPoint& p) const {
    const float f = static_cast<float>(std::pow(10.0, mapper_.PixelToWorldX(p.x)));
    const int i = model.FirstPointAtOrAbove(f);
    return i < model.pointCount ? i : -1;
}

void CFrView::DrawAxes(wxDC& dc, const PlotLayout& l, float bottom, float top, int divisions) {
    const float low = model.lowFrequency, high = model.highFrequency;
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    // Value lines and their labels at the left.
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    // With bottom -30, top 20 and 5 divisions, k = 1 gives -20. The two end values get a label but
    // no line, as the frame drawn last covers them. divisions must be at least 1, or the first
    // step divides zero by zero.
    for (int k = 0; k <= divisions; ++k) {
        const float v = bottom + (top - bottom) * static_cast<float>(k) / static_cast<float>(divisions);
        const int y = mapper_.WorldToPixelY(v);
        if (k > 0 && k < divisions) dc.DrawLine(l.plot.x, y, l.plot.GetRight(), y);
        const wxString label = wxString::FromUTF8(model.ValueLabel(v));
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - e.x - 2, y - e.y / 2);
    }
    // Frequency lines: decades on the grid pen with a label, 2 … 9 on the sub-grid.
    const bool dense = FrDenseLabels(low, high, l.plot.width, SorvDenseFrLabelsGet() != 0);
    for (const FrFrequencyLine& line : FrFrequencyLines(low, high, dense)) {
        const int x = mapper_.WorldToPixelX(std::log10(line.f));
        dc.SetPen(Pens().Pen(line.major ? GraphPenSet::kGrid : GraphPenSet::kSubgrid));
        // Lines on or outside the frame are skipped, but the label below is still drawn.
        if (x > l.plot.x && x < l.plot.GetRight()) dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom());
        if (!line.labelled) continue;
        std::string text;
        FormatFreqLabel(text, line.f);
        const wxSize e = dc.GetTextExtent(wxString::FromUTF8(text));
        dc.DrawText(wxString::FromUTF8(text), x - e.x / 2, l.plot.GetBottom() + 2);
    }
}

// The mapper argument picks the value scale, so the same code serves the left axis and the
// right-hand phase axis. A curve shorter than pointCount is not drawn at all, which keeps the loop
// inside the array. first must not be negative.
void CFrView::DrawCurve(wxDC& dc, CPlotMapper& m, const std::vector<float>& values, int first, const wxPen& pen) {
    if (first >= model.pointCount || values.size() < static_cast<std::size_t>(model.pointCount)) return;
    dc.SetPen(pen);
    m.MoveTo(std::log10(model.grid[first]), values[first]);
    for (int i = first + 1; i < model.pointCount; ++i) m.LineTo(std::log10(model.grid[i]), values[i]);
}

// Stored curves bring their own frequencies, so they need not match the model's grid. The
// frequencies must ascend, because the loop ends at the first one above the high limit.
void CFrView::DrawStoredCurve(const float* freq, const float* values, int count, int first) {
    bool started = false;
    for (int i = std::max(first, 0); i < count; ++i) {
        const float f = freq[i];
        // Written this way round so that NaN is skipped too; log10 needs a value above zero.
        if (!(f > 0.0f)) continue;
        if (f > model.highFrequency) break;
        const double x = std::log10(f);
        // Below the low limit each point just moves the pen, so the curve enters from the last
        // point before the axis. With a low limit of 20 and points at 10, 18 and 25, the first
        // line runs from 18 to 25 and the clip cuts it at the left edge.
        if (!started || f < model.lowFrequency) {
            mapper_.MoveTo(x, values[i]);
            started = true;
        } else {
            mapper_.LineTo(x, values[i]);
        }
    }
}

void CFrView::DrawOverlaysAndTargets(wxDC& dc) {
    for (const auto& o : FrOverlaysOf(model.plotType)) {
        if (!o->visible) continue;
        const int count = std::clamp(o->count, 0, CSavedFr::kMaxPoints);
        int first = 0;
        // Skips the points below the limit saved with this overlay, not the graph's current one.
        // With a saved limit of 200, points at 150 and 180 are left out.
        if (model.timeBandwidth)
            while (first < count && o->freq[std::size_t(first)] < o->timeBandwidthLimit) ++first;
        dc.SetPen(Pens().Overlay(std::clamp(o->colorIndex, 0, kOverlayColorCount - 1)));
        DrawStoredCurve(o->freq.data(), o->value.data(), count, first);
    }
    // A plot type without targets gives null here.
    const FrTargetArray* targets = FrTargetsOf(model.plotType);
    if (!targets) return;
    dc.SetPen(Pens().Pen(GraphPenSet::kTarget));
    for (const auto& t : *targets) {
        if (!t->m_visible) continue;
        // Takes the shortest of both arrays and the stored count: a count of 10 with 8 values
        // draws 8, and a negative count draws none.
        const int count = static_cast<int>(
            std::min({t->m_freq.size(), t->m_value.size(), std::size_t(std::max(t->m_count, 0))}));
        DrawStoredCurve(t->m_freq.data(), t->m_value.data(), count, 0);
    }
}

// Uses the same visibility test and colour clamp as DrawOverlaysAndTargets, so each footer name
// matches its line. Targets are not listed.
std::vector<GraphWindow::FooterOverlay> CFrView::FooterOverlays() const {
    std::vector<FooterOverlay> list;
    for (const auto& o : FrOverlaysOf(model.plotType))
        if (o->visible)
            list.push_back({o->name, Pens().Overlay(std::clamp(o->colorIndex, 0, kOverlayColorCount - 1)).GetColour()});
    return list;
}

void CFrView::Draw(wxDC& dc, const wxRect& area) {
    // The cursor and compensation are set before PrepareCurves so that it works with the current
    // state. A null compensation means none is in use.
    model.cursor = cursor;
    model.compensation = theFrComp.useComp ? &theFrComp : nullptr;
    model.PrepareCurves(SorvPirAnalysisParamsGet()->phaseDelayMs);
    layout_ = MakeLayout(dc, area, 2.5, 3);
    const PlotLayout& l = layout_;
    FillLayout(dc, l);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Has to come before the divisions, top and range are read, so that the axes show the fitted
    // scale.
    model.ApplyPendingFit();
    const int divisions = model.Divisions();
    const float top = model.ValueTop();
    const float bottom = top - model.ValueRange();
    const float low = model.lowFrequency, high = model.highFrequency;

    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    dc.DrawText(wxString::FromUTF8(model.Title()), l.plot.x, l.top.y + l.h / 2);
    dc.SetFont(l.small);
    const wxSize fx = dc.GetTextExtent(wxS("Frequency (Hz)"));
    dc.DrawText(wxS("Frequency (Hz)"), l.plot.GetRight() - fx.x, l.plot.GetBottom() + l.h + 4);

    mapper_.SetDeviceRect(&dc, l.plot);
    mapper_.SetWorldRect(std::log10(low), bottom, std::log10(high), top);
    DrawAxes(dc, l, bottom, top, divisions);

    // The right-hand phase axis of the magnitude-and-phase plot.
    const float phaseTop = model.RightPhaseTop();
    // This axis shares the plot rectangle and frequency scale with the left one, so both curves
    // line up in x. Its bottom stays at -180 while the top comes from the model.
    if (model.plotType == 3) {
        rightMapper_.SetDeviceRect(&dc, l.plot);
        rightMapper_.SetWorldRect(std::log10(low), -180.0, std::log10(high), phaseTop);
        dc.SetFont(l.small);
        dc.SetTextForeground(WindowColor(2));
        for (float v : model.RightPhaseLabels()) {
            const wxString label = wxString::FromUTF8(FrFormat(v, 6, 1));
            const wxSize e = dc.GetTextExtent(label);
            dc.DrawText(label, l.plot.GetRight() + 2, rightMapper_.WorldToPixelY(v) - e.y / 2);
        }
        dc.SetTextForeground(WindowColor(3));
        const wxString title = wxString::FromUTF8(model.RightTitle());
        dc.DrawText(title, l.top.GetRight() - dc.GetTextExtent(title).x - 2, l.top.y + l.h / 2);
    }

    const int first = model.FirstDrawnPoint();
    mapper_.SetClip();
    DrawCurve(dc, mapper_, model.DisplayedCurve(), first, Pens().Pen(GraphPenSet::kPlot1));
    if (model.plotType == 3) {
        rightMapper_.SetClip();
        DrawCurve(dc, rightMapper_, model.wrappedPhase, first, Pens().Pen(GraphPenSet::kPlot2));
        rightMapper_.ResetClip();
        // Both mappers work on the same dc, so the left clip is set again after the right one is
        // reset. The overlays, limit bar and cursor below rely on it.
        mapper_.SetClip();
    }
    DrawOverlaysAndTargets(dc);
    // The time-bandwidth limit as a bar along the bottom edge.
    if (model.ShowsLimitBar()) {
        // A limit beyond the high frequency is held at the right edge, so the bar then spans the
        // whole plot.
        const int x = std::min(mapper_.WorldToPixelX(std::log10(model.timeBandwidthLimit)), l.plot.GetRight());
        const wxColour c = Pens().Pen(GraphPenSet::kCursor).GetColour();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(c));
        dc.DrawRectangle(l.plot.x, l.plot.GetBottom() - 1, x - l.plot.x, 2);
        dc.SetBrush(wxNullBrush);
    }
    // The cursor.
    model.ClampCursor();
    // The point count may have changed since the cursor was set, so the clamped index is taken
    // back before it is used on the grid. With no points there is no cursor line.
    cursor = model.cursor;
    if (model.pointCount > 0) {
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        const int x = mapper_.WorldToPixelX(std::log10(model.grid[cursor]));
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
    }
    mapper_.ResetClip();

    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    // Drawn after the clamp, so the text belongs to the point where the cursor line stands.
    dc.DrawText(wxString::FromUTF8(model.Readout()), l.plot.x, l.plot.GetBottom() + l.h + 4);

    // The frame goes on after the curves so that they do not cover it; the transparent brush
    // leaves the plot visible.
    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
    DrawNameStamp(dc, l);
    // Takes the view's pen, brush and font out of the dc before it goes back to the caller.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}
