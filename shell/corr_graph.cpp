/*
 * Paints a frequency-response graph from a CorrModel into the DC and area it is given. Draw lays
 * out the strips, lets the model settle its divisions and top, and then takes the per-bin or the
 * octave path by the axis type. Both paths set the mapper's world rectangle, draw the grids, clip
 * to the plot and lay overlay, targets, response, difference and cursor over one another in that
 * order. The strips, the mapper and `differenceDrawn` are shared between these steps, so the
 * helpers count on Draw having run the earlier ones.
 */
#include "shell/corr_graph.h"

#include <algorithm>
#include <cmath>

#include "shell/ui/graph_helpers.h"

using namespace rtgraph;

namespace {

// Axis type 1 is the per-bin curve over log10 of frequency; any value other than 0 and 1 takes the
// octave path, where 2 asks for smoothing and the rest for bands.
constexpr int kAxisLinear = 0, kAxisSmoothing = 2;

bool HasTargets(const CorrGraphInputs& in) { return in.targets != nullptr && !in.targets->empty(); }

}  // namespace

RtGraphAxes CorrGraphPainter::AxesOf(const CorrModel& m) {
    RtGraphAxes a;
    a.low = m.params.freqLow;
    a.high = m.params.freqHigh;
    a.top = m.params.magnTop;
    a.bottom = m.levelBottom;
    a.range = m.params.magnRange;
    a.divisions = m.divisions;
    return a;
}

// The fonts come first because cx and cy, the character sizes they set, scale every strip. Integer
// division rounds down: cy = 15 gives a top strip of 30 + 45 / 4 = 41 pixels and a bottom strip of
// 45.
void CorrGraphPainter::Layout(wxDC& dc, const wxRect& area) {
    ChooseFonts(dc, area);
    const int top = 2 * cy + (3 * cy) / 4, bottom = 3 * cy;
    const int L = area.GetLeft(), T = area.GetTop(), R = RightOf(area), B = BottomOf(area);
    plot = FromEdges(L + cx, T + top, R - cx, B - bottom);
    rightStrip = FromEdges(R - cx, T, R, B - bottom);
    leftStrip = FromEdges(L, T, L + cx, B);
    bottomStrip = FromEdges(L + cx, B - bottom, R, B);
    topStrip = FromEdges(L + cx, T, R, T + top);
}

void CorrGraphPainter::Draw(wxDC& dc, const wxRect& area, CorrModel& m, const CorrGraphInputs& in) {
    EnsurePens(dc);
    Layout(dc, area);
    // Divisions and top are settled before AxesOf copies them for the grid and the curves; a fit
    // made later would leave the level labels on another scale than the traces.
    m.UpdateDivisions();
    m.AutoFitTop();
    Fill(dc);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawTitles(dc, m, in.centreTitle);
    // Decided once, so that the curves and the legend's "Diff" entry follow the same answer.
    differenceDrawn = m.DifferenceShown();
    // An area smaller than its margins leaves no plot to map into; titles and name are still
    // drawn.
    if (plot.GetWidth() > 0 && plot.GetHeight() > 0) {
        if (m.params.axisType == kAxisLinear) DrawPerBin(dc, m, in, false);
        else if (m.params.axisType == 1) DrawPerBin(dc, m, in, true);
        else DrawOctave(dc, m, in);
        DrawOverMagnitude(dc, m);
    }
    // Cleared even when no legend follows, so that the list never keeps the items of an earlier
    // drawing.
    legend.clear();
    if (m.overlay != nullptr && m.overlay->Exists()) DrawLegend(dc, m, HasTargets(in));
    DrawName(dc, m);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

void CorrGraphPainter::DrawTitles(wxDC& dc, const CorrModel& m, const std::string& centreTitle) {
    const wxString axisTitle = wxString::FromUTF8(m.AxisTitle());
    dc.SetTextForeground(title);
    dc.SetFont(medium);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(axisTitle, &w, &h);
    // A title wider than two thirds of the plot falls back to the small font: with a plot of 300
    // pixels, anything over 200.
    if (w > 2 * plot.GetWidth() / 3) dc.SetFont(small);
    const int y = BottomOf(topStrip) - cy / 5 - cy;
    dc.DrawText(axisTitle, topStrip.GetLeft() + 2, y);
    dc.SetFont(small);
    if (!centreTitle.empty()) {
        const wxString centre = wxString::FromUTF8(centreTitle);
        dc.GetTextExtent(centre, &w, &h);
        dc.DrawText(centre, plot.GetLeft() + (plot.GetWidth() - w) / 2, client.GetTop() + cy / 2);
    }
    const wxString averaging = wxString::FromUTF8(m.ChannelText());
    dc.GetTextExtent(averaging, &w, &h);
    dc.DrawText(averaging, RightOf(plot) - w, AveragingTextY(y));
    dc.GetTextExtent(wxS("F(Hz)"), &w, &h);
    dc.DrawText(wxS("F(Hz)"), RightOf(plot) - w, BottomOf(client) - cy / 4 - cy);
}

// Expects the mapper's world rectangle, the clip and the pen to be set by the caller. Null curves
// and empty ones are skipped, and a curve whose two arrays differ in length is drawn to the
// shorter one.
void CorrGraphPainter::DrawTargets(const CorrModel& m, const CorrGraphInputs& in, bool logX) {
    if (!HasTargets(in)) return;
    const float low = m.params.freqLow, high = m.params.freqHigh;
    auto x = [logX](double f) { return logX ? Log10Safe(f) : f; };
    for (const auto& t : *in.targets) {
        if (!t) continue;
        const std::size_t n = std::min(t->m_freq.size(), t->m_value.size());
        if (n == 0) continue;
        mapper.MoveTo(x(t->m_freq[0]), t->m_value[0]);
        for (std::size_t i = 1; i < n; ++i) {
            const float f = t->m_freq[i];
            if (f < low) {
                mapper.MoveTo(x(f), t->m_value[i]);
                continue;
            }
            mapper.LineTo(x(f), t->m_value[i]);
            if (f > high) break;
        }
    }
}

void CorrGraphPainter::DrawCursor(wxDC& dc, CorrModel& m, double worldX) {
    CursorLine(dc, worldX);
    // The readout lies below the plot, so the clip has to go before the text is drawn.
    mapper.ResetClip();
    dc.SetFont(small);
    dc.SetTextForeground(label);
    dc.DrawText(wxString::FromUTF8(m.CursorText()), plot.GetLeft() + 2, BottomOf(client) - cy / 4 - cy);
}

void CorrGraphPainter::DrawPerBin(wxDC& dc, CorrModel& m, const CorrGraphInputs& in, bool logX) {
    const RtGraphAxes a = AxesOf(m);
    mapper.SetDeviceRect(&dc, plot);
    if (logX) mapper.SetWorldRect(Log10Safe(a.low), a.bottom, Log10Safe(a.high), a.top);
    else mapper.SetWorldRect(a.low, a.bottom, a.high, a.top);
    LevelGrid(dc, a, 4);
    if (logX) LogFrequencyGrid(dc, a, 1.0f, 2, true);
    else LinearFrequencyGrid(dc, a, 2);
    mapper.SetClip();
    // The overlay goes down first and the difference last, so that the newer curves stay visible
    // where they cross.
    const CSpectrumOverlay* o = m.overlay;
    if (o && o->Exists()) {
        dc.SetPen(pens_.Overlay(0));
        PerBinCurve(a, logX, o->buffer.get(), o->pointCount, o->sampleRate, nullptr);
    }
    dc.SetPen(pens_.Pen(GraphPenSet::kTarget));
    DrawTargets(m, in, logX);
    dc.SetPen(pens_.Pen(GraphPenSet::kPlot1));
    if (m.HasResponse()) PerBinCurve(a, logX, m.levels.data(), m.fftSize, m.sampleRate, nullptr);
    if (differenceDrawn) {
        dc.SetPen(pens_.Overlay(1));
        PerBinCurve(a, logX, m.levels.data(), m.fftSize, m.sampleRate, o->buffer.get());
    }
    int i0 = 0, i1 = 0;
    m.BinRange(m.fftSize, m.sampleRate, i0, i1);
    if (m.fftSize >= 4 && i1 > i0) {
        m.ClampCursor();
        // The linear and logarithmic axes keep separate cursor bins. Bin times width gives Hz: bin
        // 100 at 2 Hz is 200 Hz, placed at log10(200) = 2.301 on the logarithmic axis.
        const double f = double(logX ? m.cursorLog : m.cursorLin) * m.binWidth;
        DrawCursor(dc, m, logX ? Log10Safe(f) : f);
    }
    // Needed again here because DrawCursor, which also resets the clip, is skipped when there is
    // no bin range. The frame comes last, over the curve ends.
    mapper.ResetClip();
    dc.SetPen(pens_.Pen(GraphPenSet::kTick));
    dc.DrawRectangle(plot);
}

void CorrGraphPainter::DrawOctave(wxDC& dc, CorrModel& m, const CorrGraphInputs& in) {
    const RtGraphAxes a = AxesOf(m);
    const bool smoothing = m.params.axisType == kAxisSmoothing;
    mapper.SetDeviceRect(&dc, plot);
    mapper.SetWorldRect(Log10Safe(a.low), a.bottom, Log10Safe(a.high), a.top);
    LevelGrid(dc, a, 4);
    LogFrequencyGrid(dc, a, 1.0f, 2, true);
    mapper.SetClip();
    if (m.overlay && m.overlay->Exists()) {
        dc.SetPen(pens_.Overlay(0));
        // The overlay's bands carry their own grid flag, as they need not have been made for the
        // axis type now shown.
        BandCurve(m.overlayBands, nullptr, m.overlayBands.logGrid != 0, a.bottom);
    }
    dc.SetPen(pens_.Pen(GraphPenSet::kTarget));
    DrawTargets(m, in, true);
    if (m.HasResponse()) {
        dc.SetPen(pens_.Pen(GraphPenSet::kPlot1));
        BandCurve(m.bands, nullptr, smoothing, a.bottom);
        if (differenceDrawn) {
            dc.SetPen(pens_.Overlay(1));
            BandCurve(m.bands, &m.overlayBands, smoothing, a.bottom);
        }
        // Clamped before `selected` is used as an index; the count test below covers an empty band
        // set.
        m.ClampCursor();
        if (m.bands.count > 0) DrawCursor(dc, m, Log10Safe(m.bands.centres[m.bands.selected]));
    }
    mapper.ResetClip();
    dc.SetPen(pens_.Pen(GraphPenSet::kTick));
    dc.DrawRectangle(plot);
}

void CorrGraphPainter::LegendItem(wxDC& dc, const wxColour& c, const char* name, int squareX, int squareY, int textX,
                                  int textY) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(c));
    dc.DrawRectangle(squareX, squareY, 5, 5);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawText(wxString::FromUTF8(name), textX, textY);
    legend.push_back(name);
}

void CorrGraphPainter::DrawLegend(wxDC& dc, const CorrModel&, bool targets) {
    dc.SetFont(medium);
    dc.SetTextForeground(title);
    const int x = RightOf(plot) + 5;
    // With cy = 16 and the plot bottom at 400, the first square starts at 383 and its text at 376;
    // the next entry sits 18 pixels higher, at 365 and 358. Positions move only when an entry is
    // drawn, so a missing "Targ" leaves no gap.
    int square = BottomOf(plot) - cy / 2 - 9, text = BottomOf(plot) - cy / 2 - cy;
    auto entry = [&](const wxColour& c, const char* name) {
        LegendItem(dc, c, name, x, square, x + 6, text);
        square -= cy + 2;
        text -= cy + 2;
    };
    entry(plotSwatch_, "Magn");
    entry(overlaySwatch_, "Over");
    if (targets) entry(targetSwatch_, "Targ");
    if (differenceDrawn) entry(diffSwatch_, "Diff");
}

void CorrGraphPainter::DrawName(wxDC& dc, const CorrModel&) {
    DrawProgramName(&dc, WxToColorRef(title), medium, RightOf(plot) + 5, plot.GetTop(), 1);
}
