/*
 * Paints one spectrum graph per Draw call. Draw first lays out the strips, then lets the model
 * refresh its divisions and top, because the titles and the axes read the results. The frequency
 * axis type then picks one of three curve routines, which share a sequence of grids, clip,
 * overlay, live curve, difference, cursor and frame. They all rely on the plot rectangle and the
 * differenceDrawn flag that Draw set beforehand. Painting also writes to the model: a cursor that
 * lies outside the visible range is moved back and stays moved for the next paint.
 */
#include "shell/vam_graph.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

using namespace rtgraph;

namespace {

// An axis type that is neither linear nor log goes to DrawOctave, where kAxisSmoothing separates
// the smoothed curve from plain bands.
constexpr int kAxisLinear = 0, kAxisLog = 1, kAxisSmoothing = 2;

// Height of "0" in the font the DC holds.
int DigitHeight(wxDC& dc) {
    // The result depends on the font selected at the moment of the call, so the curve routines
    // call this after LevelGrid, right where the frequency grid needs it.
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxS("0"), &w, &h);
    return h;
}

}  // namespace

// Top and range come from the view parameters, but bottom and divisions from the model itself, so
// a call made before the model's update in Draw would pick up old axes.
RtGraphAxes VamGraphPainter::AxesOf(const VamModel& m) {
    RtGraphAxes a;
    a.low = m.params.freqLow;
    a.high = m.params.freqHigh;
    a.top = m.params.levelTop;
    a.bottom = m.levelBottom;
    a.range = m.params.levelRange;
    a.divisions = m.divisions;
    return a;
}

void VamGraphPainter::Layout(wxDC& dc, const wxRect& area) {
    ChooseFonts(dc, area);
    // Multiplying before dividing keeps the integer margins close to 3.75 and 2.75 text heights:
    // with cy = 12 they are 36 + 9 = 45 below the plot and 24 + 9 = 33 above it.
    const int a = 3 * cy + (3 * cy) / 4, b = 2 * cy + (3 * cy) / 4;
    const int L = area.GetLeft(), T = area.GetTop(), R = RightOf(area), B = BottomOf(area);
    // The left strip takes the full height, while the right one stops at the bottom strip, which
    // runs to the right edge. The top strip also reaches the right edge and so shares the top
    // right corner with the right strip.
    plot = FromEdges(L + cx, T + b, R - cx, B - a);
    rightStrip = FromEdges(R - cx, T, R, B - a);
    leftStrip = FromEdges(L, T, L + cx, B);
    bottomStrip = FromEdges(L + cx, B - a, R, B);
    topStrip = FromEdges(L + cx, T, R, T + b);
}

void VamGraphPainter::Draw(wxDC& dc, const wxRect& area, VamModel& m, const VamGraphInputs& in) {
    EnsurePens(dc);
    Layout(dc, area);
    // Both calls may change what the axes show, so they come before the first use of AxesOf.
    m.UpdateDivisions();
    m.AutoFitTop();
    const std::string axisTitle = m.AxisTitle();
    const std::string channelText = in.fixedSpectrum ? std::string() : m.ChannelText();
    Fill(dc);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawTitles(dc, axisTitle, channelText, in.centreTitle);
    // The flag is only a request; the model decides. The answer is kept because the curves, the
    // cursor text and the legend must agree on it.
    differenceDrawn = m.DifferenceShown(in.differenceFlag);
    const bool overlay = m.overlay != nullptr && m.overlay->Exists();
    // The margins can use up a small area entirely. No curves are mapped into an empty plot then,
    // though the titles and the read-out line are still drawn.
    if (plot.GetWidth() > 0 && plot.GetHeight() > 0) {
        if (m.params.freqAxisType == kAxisLinear) DrawLinear(dc, m);
        else if (m.params.freqAxisType == kAxisLog) DrawLog(dc, m);
        else DrawOctave(dc, m);
    }
    if (overlay && !in.fixedSpectrum) DrawLegend(dc);
    DrawProgramName(&dc, WxToColorRef(title), medium, RightOf(plot) + 5, plot.GetTop(), 1);
    DrawInfoLine(dc, m, in);
    // Selecting the null objects makes the DC let go of the pens, brushes and fonts used here, so
    // it holds none of them after the paint.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

void VamGraphPainter::DrawTitles(wxDC& dc, const std::string& axisTitle, const std::string& channelText,
                                 const std::string& centreTitle) {
    dc.SetTextForeground(title);
    dc.SetFont(medium);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxString::FromUTF8(axisTitle), &w, &h);
    // A title wider than two thirds of the plot, such as over 400 pixels on a 600 pixel plot,
    // falls back to the small font. It is measured again because its height sets the text row
    // below.
    if (w > 2 * plot.GetWidth() / 3) {
        dc.SetFont(small);
        dc.GetTextExtent(wxString::FromUTF8(axisTitle), &w, &h);
    }
    // Leaves a fifth of the text height free above the plot: a 15 pixel title starts 18 pixels
    // above the strip's lower edge. The channel text shares this y.
    const int y = BottomOf(topStrip) - h / 5 - h;
    dc.DrawText(wxString::FromUTF8(axisTitle), topStrip.GetLeft() + 2, y);
    if (!centreTitle.empty()) {
        dc.SetFont(medium);
        wxCoord cw = 0, ch = 0;
        dc.GetTextExtent(wxString::FromUTF8(centreTitle), &cw, &ch);
        dc.DrawText(wxString::FromUTF8(centreTitle), plot.GetLeft() + (plot.GetWidth() - cw) / 2, client.GetTop() + ch / 2);
    }
    dc.SetFont(small);
    wxCoord sw = 0, sh = 0;
    dc.GetTextExtent(wxString::FromUTF8(channelText), &sw, &sh);
    dc.DrawText(wxString::FromUTF8(channelText), RightOf(plot) - sw, y);
    dc.GetTextExtent(wxS("Frequency(Hz)"), &sw, &sh);
    // This is the row DrawCursorText uses too, in the same small font: the cursor text grows from
    // the left and this label ends at the right edge.
    dc.DrawText(wxS("Frequency(Hz)"), RightOf(plot) - sw, BottomOf(plot) + sh + sh / 2);
}

// Builds the legend upwards from the bottom of the plot, each entry h + 2 pixels above the last,
// so a missing "Diff" leaves no gap.
void VamGraphPainter::DrawLegend(wxDC& dc) {
    dc.SetFont(medium);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxS("Magn"), &w, &h);
    const int x = RightOf(plot) + 5;
    int y = BottomOf(plot) - h / 2 - 9;
    dc.SetTextForeground(title);
    // The swatch needs a brush and no outline. The text is raised by half its height to centre on
    // the 5 pixel square: with h = 14 it starts at y - 5 and its middle falls on y + 2.
    auto entry = [&](const wxColour& c, const char* text) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(c));
        dc.DrawRectangle(x, y, 5, 5);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawText(wxString::FromUTF8(text), x + 6, y + 2 - h / 2);
        y -= h + 2;
    };
    entry(plotSwatch_, "Magn");
    entry(overlaySwatch_, "Over");
    if (differenceDrawn) entry(diffSwatch_, "Diff");
}

void VamGraphPainter::DrawCursorText(wxDC& dc, const std::string& text, int x) {
    dc.SetFont(small);
    dc.SetTextForeground(label);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxString::FromUTF8(text), &w, &h);
    dc.DrawText(wxString::FromUTF8(text), x, BottomOf(plot) + h + h / 2);
}

void VamGraphPainter::DrawLinear(wxDC& dc, VamModel& m) {
    const RtGraphAxes a = AxesOf(m);
    mapper.SetDeviceRect(&dc, plot);
    mapper.SetWorldRect(a.low, a.bottom, a.high, a.top);
    LevelGrid(dc, a, 2);
    LinearFrequencyGrid(dc, a, DigitHeight(dc) / 2);
    // Set after the grids so that it limits the curves and the cursor line, not the grid drawing.
    mapper.SetClip();
    const CSpectrumOverlay* o = m.overlay;
    if (o && o->Exists()) {
        dc.SetPen(pens_.Overlay(0));
        PerBinCurve(a, false, o->buffer.get(), o->pointCount, o->sampleRate, nullptr);
    }
    dc.SetPen(pens_.Pen(GraphPenSet::kPlot1));
    if (m.fftSize > 0) PerBinCurve(a, false, m.levels.data(), m.fftSize, m.sampleRate, nullptr);
    // Drawn last, on top of both curves. It uses o without a test, so differenceDrawn may be true
    // only while an overlay exists whose bins match the live ones.
    if (differenceDrawn) {
        dc.SetPen(pens_.Overlay(1));
        PerBinCurve(a, false, m.levels.data(), m.fftSize, m.sampleRate, o->buffer.get());
    }
    int i0 = 0, i1 = 0;
    // The range is half open: i1 is the first bin past it. An empty range shows no cursor, and the
    // test also keeps std::clamp from getting a lower bound above its upper one.
    m.BinRange(m.fftSize, m.sampleRate, i0, i1);
    if (m.fftSize > 0 && i1 > i0) {
        m.cursorLin = std::clamp(m.cursorLin, i0, i1 - 1);
        // With a binWidth of 11.71875 Hz, bin 85 lies at 996.09375 Hz and reads as 996.1.
        const double f = m.cursorLin * double(m.binWidth);
        CursorLine(dc, f);
        // The cursor text stands below the plot, so the clip has to go first.
        mapper.ResetClip();
        const float level = m.levels[m.cursorLin];
        std::string text = "Cursor: " + RtFixedWidth(f, 7, 1) + " Hz, " + plat::FormatFixed(level, 2) + " dB";
        if (differenceDrawn)
            text += ",  Diff=" + plat::FormatFixed(double(level) - o->buffer[m.cursorLin], 2) + " dB";
        DrawCursorText(dc, text, plot.GetLeft() + 2);
    }
    mapper.ResetClip();
    dc.SetPen(pens_.Pen(GraphPenSet::kTick));
    // The rectangle is filled with the DC's current brush, which must be transparent here or the
    // frame would cover the curves.
    dc.DrawRectangle(plot);
}

void VamGraphPainter::DrawLog(wxDC& dc, VamModel& m) {
    const RtGraphAxes a = AxesOf(m);
    const float low = a.low;
    mapper.SetDeviceRect(&dc, plot);
    // The world x axis holds log10 of the frequency, so whatever is placed on it, the cursor line
    // included, must be converted first.
    mapper.SetWorldRect(Log10Safe(a.low), a.bottom, Log10Safe(a.high), a.top);
    LevelGrid(dc, a, 5);
    LogFrequencyGrid(dc, a, 1.0f, DigitHeight(dc) / 2);
    mapper.SetClip();
    const CSpectrumOverlay* o = m.overlay;
    if (o && o->Exists()) {
        dc.SetPen(pens_.Overlay(0));
        PerBinCurve(a, true, o->buffer.get(), o->pointCount, o->sampleRate, nullptr);
    }
    dc.SetPen(pens_.Pen(GraphPenSet::kPlot1));
    if (m.fftSize > 0) PerBinCurve(a, true, m.levels.data(), m.fftSize, m.sampleRate, nullptr);
    if (differenceDrawn) {
        dc.SetPen(pens_.Overlay(1));
        PerBinCurve(a, true, m.levels.data(), m.fftSize, m.sampleRate, o->buffer.get());
    }
    int i0 = 0, i1 = 0;
    m.BinRange(m.fftSize, m.sampleRate, i0, i1);
    if (m.fftSize > 0 && i1 > i0) {
        m.cursorLog = std::clamp(m.cursorLog, i0, i1 - 1);
        // Moves a cursor left of the visible range to the first bin above the low edge: with low =
        // 20 and a binWidth of 11.71875, bin 1 becomes int(1.7) + 1 = 2, at 23.4 Hz. The cap keeps
        // it in the lower half of the FFT.
        if (low > m.cursorLog * m.binWidth) m.cursorLog = std::min(static_cast<int>(low / m.binWidth) + 1, m.fftSize / 2 - 1);
        const double f = m.cursorLog * double(m.binWidth);
        CursorLine(dc, Log10Safe(f));
        mapper.ResetClip();
        const float level = m.levels[m.cursorLog];
        std::string text = "Cursor: " + RtFixedWidth(f, 7, 1) + " Hz, " + plat::FormatFixed(level, 2) + " dB";
        if (differenceDrawn) text += ",  Diff=" + plat::FormatFixed(double(level) - o->buffer[m.cursorLog], 2);
        DrawCursorText(dc, text, plot.GetLeft());
    }
    mapper.ResetClip();
    dc.SetPen(pens_.Pen(GraphPenSet::kTick));
    dc.DrawRectangle(plot);
}

void VamGraphPainter::DrawOctave(wxDC& dc, VamModel& m) {
    const RtGraphAxes a = AxesOf(m);
    const float low = a.low, high = a.high;
    const bool smoothing = m.params.freqAxisType == kAxisSmoothing;
    mapper.SetDeviceRect(&dc, plot);
    mapper.SetWorldRect(Log10Safe(low), a.bottom, Log10Safe(high), a.top);
    LevelGrid(dc, a, 5);
    LogFrequencyGrid(dc, a, 0.1f, DigitHeight(dc) / 2);
    mapper.SetClip();
    const double bottom = a.bottom;
    const bool overlay = m.overlay && m.overlay->Exists();
    if (overlay) {
        dc.SetPen(pens_.Overlay(0));
        BandCurve(m.overlayBands, nullptr, smoothing, bottom);
    }
    dc.SetPen(pens_.Pen(GraphPenSet::kPlot1));
    BandCurve(m.bands, nullptr, smoothing, bottom);
    if (differenceDrawn) {
        dc.SetPen(pens_.Overlay(1));
        BandCurve(m.bands, &m.overlayBands, smoothing, bottom);
    }
    FracOctaveBands& b = m.bands;
    if (b.count > 0) {
        b.selected = std::clamp(b.selected, 0, b.count - 1);
        // When zooming has left the selected band outside the axis, the band is looked up again
        // from the nearer edge.
        if (low > b.centres[b.selected]) b.FindBand(low);
        else if (high < b.centres[b.selected]) b.FindBand(high);
        // Clamped once more because FindBand may have changed the selection, and s indexes the
        // band arrays directly.
        const int s = std::clamp(b.selected, 0, b.count - 1);
        CursorLine(dc, Log10Safe(b.centres[s]));
        mapper.ResetClip();
        std::string text = "Cursor: " + RtFixedWidth(b.centres[s], 8, 2) + " Hz, " + plat::FormatFixed(b.levels[s], 2) + " dB";
        // The overlay's bands are counted separately, so the index is checked against them too.
        if (differenceDrawn && s < m.overlayBands.count)
            text += ",  Diff=" + plat::FormatFixed(double(b.levels[s]) - m.overlayBands.levels[s], 2);
        DrawCursorText(dc, text, plot.GetLeft() + 2);
    }
    mapper.ResetClip();
    dc.SetPen(pens_.Pen(GraphPenSet::kTick));
    dc.DrawRectangle(plot);
}

void VamGraphPainter::DrawInfoLine(wxDC& dc, const VamModel& m, const VamGraphInputs& in) {
    dc.SetFont(small);
    dc.SetTextForeground(readout);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxS("AA"), &w, &h);
    const int y = BottomOf(client) - h - 1;
    int x = plot.GetLeft();
    // Each text moves x on by its width plus 12 pixels. An empty one is skipped without taking
    // room, so the read-outs close up.
    auto put = [&](const std::string& text) {
        if (text.empty()) return;
        dc.DrawText(wxString::FromUTF8(text), x, y);
        x += dc.GetTextExtent(wxString::FromUTF8(text)).x + 12;
    };
    const VamViewParams& p = m.params;
    if (p.showRms) put(in.rmsText);
    // The generator signal decides which distortion figures make sense. Multitone reuses thdnText
    // under its own show flag, and other types show at most the RMS level.
    switch (in.generatorType) {
        case kGenExternal:
        case kGenSine:
            if (p.showThd) put(m.thdText);
            if (p.showThdA) put(m.thdnText);
            break;
        case kGenTwoSine:
            if (p.showImd || p.showLowOrderImd) put(m.imdText);
            break;
        case kGenMultitone:
            if (p.showMultitoneDist) put(m.thdnText);
            break;
        default: break;
    }
}
