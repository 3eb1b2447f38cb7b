/*
 * Draws the model's curve on a log10 frequency axis and turns mouse points back into bins. Draw
 * lets the model settle its axes, lays out the window, then draws grid, curve and cursor, and last
 * the phase overlay when both quantities are shown. The mapper is shared state: drawing sets its
 * scales and CursorFromPoint relies on them afterwards. The cursor is held by both window and
 * model and is brought into line during drawing.
 */
#include "frwin/dft_fr_view.h"

#include <cmath>

#include <wx/dc.h>

#include "audio/fr_comp.h"
#include "frwin/fr_graph_axes.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_helpers.h"

namespace {

// The right axis of the magnitude-and-phase view: -180 degrees at the bottom
// and 90 degrees a division, so the phase takes the lower four divisions.
float PhaseOverlayTop(int divisions) {
    // The top is -180 + 90 × divisions: 10 divisions give 720 and 7 give 450. The phase scale thus
    // keeps step with the magnitude grid, and -180 to 180 spans four divisions.
    switch (divisions) {
        case 10: return 720.0f;
        case 9: return 630.0f;
        case 8: return 540.0f;
        case 7: return 450.0f;
        default: return 540.0f;
    }
}

}  // namespace

// The model works on the program's settings record, so axis operations on the graph are written
// back there.
CDftFrView::CDftFrView() : GraphWindow(kWindowClass), model(SorvFrViewParamsGet()) {
    model.compensation = &theFrComp;
}

void CDftFrView::SetSpectrum(const PirParams& block, const float* spectrum, const PirAnalysisParams& analysis) {
    model.SetSpectrum(spectrum, analysis.fftLength, static_cast<float>(block.sampleRate), analysis.gatedLength,
                      analysis.phaseDelayMs, block.micUsed == 1, block.micSensVPa);
    // A spectrum may be set before the native window exists; the model then keeps it for the first
    // drawing.
    if (GetHandle()) Redraw();
}

void CDftFrView::UpdateSpectrum(const PirParams& block, const float* spectrum, const PirAnalysisParams& analysis) {
    // The model's UpdateSpectrum takes neither the SPL flag nor the sensitivity, so both must be
    // in place before it recomputes the levels.
    model.spl = block.micUsed == 1;
    model.micSensVPa = block.micSensVPa;
    model.UpdateSpectrum(spectrum, static_cast<float>(block.sampleRate), analysis.gatedLength);
    if (GetHandle()) Refresh(false);
}

int CDftFrView::CursorFromPoint(const wxPoint& p) const {
    // At high frequencies many bins share a pixel column, so the model needs the mapping in both
    // directions to find the column's edges. With 20 to 20000 Hz over 600 pixels, a column near 10
    // kHz spans about 116 Hz, or some nine bins of 12 Hz.
    return model.PickCursor(
        mapper_.PixelToWorldX(p.x), [this](double logF) { return mapper_.WorldToPixelX(logF); },
        [this](int column) { return mapper_.PixelToWorldX(column); });
}

void CDftFrView::Draw(wxDC& dc, const wxRect& area) {
    // Must come first: the title, the axis ends and the divisions used below are settled here.
    // Fetching the stored delay at each drawing picks up a change made elsewhere.
    model.PrepareDrawing(SorvPirAnalysisParamsGet()->phaseDelayMs);
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    FillLayout(dc, l);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    const wxString title = wxString::FromUTF8(model.Title());
    dc.DrawText(title, l.top.x + 2, l.top.GetBottom() - l.h / 5 - dc.GetTextExtent(title).y);

    DrawAxesAndCurve(dc, model.Shown(), model.Bottom(), model.Top());
    // Has to follow the main curve and its cursor, because it replaces the mapper's vertical
    // scale.
    if (model.quantity == DftFrModel::kMagnitudeAndPhase) DrawPhaseOverlay(dc);

    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    DrawNameStamp(dc, l);
    // Null objects deselect the pen, brush and font, so the device context holds none of them
    // after drawing.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

void CDftFrView::DrawAxesAndCurve(wxDC& dc, const std::vector<float>& values, float bottom, float top) {
    const PlotLayout& l = layout_;
    const int h = l.h;
    // The frequency title and, on its line, the cursor read-out, below the frequency labels.
    const int textLine = l.plot.GetBottom() + h / 2 + h + 1;
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(3));
    const wxString freqTitle = wxS("Frequency(Hz)");
    dc.DrawText(freqTitle, l.plot.GetRight() - dc.GetTextExtent(freqTitle).x, textLine);

    // Horizontal world coordinates are log10 of Hz, so both limits must be above zero; 20 to 20000
    // Hz becomes 1.301 to 4.301.
    const double logLow = std::log10(model.low), logHigh = std::log10(model.high);
    mapper_.SetDeviceRect(&dc, l.plot);
    mapper_.SetWorldRect(logLow, bottom, logHigh, top);

    // The band the gate cannot resolve.
    if (!model.timeBandwidth && model.low < model.TimeBandwidthLimit())
        DrawFrLimitBar(dc, mapper_, l, Pens(), model.TimeBandwidthLimit());

    // Horizontal grid and the numbers of the vertical axis, then the frequency grid.
    DrawFrValueGrid(dc, mapper_, l, Pens(), WindowColor(2), model.low, model.high, bottom, top, model.divisions,
                    [this](float v) { return model.AxisLabel(v); });
    DrawFrFrequencyGrid(dc, mapper_, l, Pens(), WindowColor(2), model.low, model.high, model.Bottom(), model.Top());

    const int n = model.N();
    if (n > 0) {
        const float df = model.BinWidth();
        const int s = model.FirstBin();
        // The quantities have arrays of different lengths, so the end is also held to the size of
        // the one passed in.
        const int e = std::min(model.EndBin(), static_cast<int>(values.size()));
        mapper_.SetClip();
        dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
        // A line needs at least two bins; with fewer, only the cursor is drawn.
        if (e - 1 > s) {
            mapper_.MoveTo(std::log10(s * df), values[static_cast<std::size_t>(s)]);
            for (int i = s + 1; i < e; ++i) mapper_.LineTo(std::log10(i * df), values[static_cast<std::size_t>(i)]);
        }
        // The window's cursor may lie outside the bins now shown, so the model clamps it and hands
        // it back. This precedes the cursor line and ReadOut, so both use the same bin.
        model.cursor = cursor;
        model.ClampCursor();
        cursor = model.cursor;
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        mapper_.MoveTo(std::log10(cursor * df), bottom);
        mapper_.LineTo(std::log10(cursor * df), top);
        // The read-out lies below the plot and would be cut off by the clip.
        mapper_.ResetClip();
        dc.SetTextForeground(WindowColor(2));
        dc.DrawText(wxString::FromUTF8(model.ReadOut()), l.plot.x, textLine);
    }

    // The frame goes over the ends of the grid and curve; the transparent brush keeps it from
    // filling the plot.
    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
}

void CDftFrView::DrawPhaseOverlay(wxDC& dc) {
    const PlotLayout& l = layout_;
    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    const wxString title = wxString::FromUTF8("Phase (\xC2\xB0)");
    const wxSize te = dc.GetTextExtent(title);
    dc.DrawText(title, l.plot.GetRight() - te.x, l.top.GetBottom() - l.h / 5 - te.y);

    const float top = PhaseOverlayTop(model.divisions);
    // Only the vertical scale changes. The frequency limits stay as in DrawAxesAndCurve, so mouse
    // picks still map correctly after the overlay.
    mapper_.SetWorldRect(std::log10(model.low), -180.0, std::log10(model.high), top);
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    // Gives five labels, -180, -90, 0, 90 and 180; the next, 270, ends the loop although the scale
    // runs higher.
    for (int i = 0; -180 + i * 90 <= 180.01; ++i) {
        const float deg = static_cast<float>(-180 + i * 90);
        const wxString s = wxString::FromUTF8(DftFrModel::PhaseAxisLabel(deg));
        dc.DrawText(s, l.plot.GetRight() + 5, mapper_.WorldToPixelY(deg) - dc.GetTextExtent(s).y / 2);
    }
    // The title and labels above appear even without a spectrum; only the curve needs one.
    if (model.N() == 0) return;
    const float df = model.BinWidth();
    const int s = model.PhaseOverlayFirstBin();
    const int e = model.EndBin();
    if (e - 1 <= s) return;
    mapper_.SetClip();
    dc.SetPen(Pens().Overlay(0));
    mapper_.MoveTo(std::log10(s * df), model.phase[static_cast<std::size_t>(s)]);
    for (int i = s + 1; i < e; ++i) mapper_.LineTo(std::log10(i * df), model.phase[static_cast<std::size_t>(i)]);
    mapper_.ResetClip();
}
