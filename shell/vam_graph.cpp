#include "shell/vam_graph.h"

#include <algorithm>
#include <cmath>

#include <wx/graphics.h>

#include "platform/numbers.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_helpers.h"

namespace {

constexpr int kAxisLinear = 0, kAxisLog = 1, kAxisSmoothing = 2;

// "%*.*f".
std::string Padded(double v, int width, int decimals) {
    std::string s = plat::FormatFixed(v, decimals);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
    return s;
}

std::string Trimmed(std::string s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

double Log10Safe(double f) { return std::log10(std::max(f, 1e-30)); }

// Right, bottom of a rectangle in the exclusive sense.
int RightOf(const wxRect& r) { return r.GetLeft() + r.GetWidth(); }
int BottomOf(const wxRect& r) { return r.GetTop() + r.GetHeight(); }

wxRect FromEdges(int l, int t, int r, int b) { return wxRect(l, t, std::max(r - l, 0), std::max(b - t, 0)); }

}  // namespace

void VamGraphPainter::UseScheme(bool blackWhite, int thickPen) {
    bw_ = blackWhite;
    if (blackWhite) pens_.UseBlackWhite(thickPen);
    else pens_.UseColor(thickPen);
    const GraphColors& c = blackWhite ? *SorvBWGraphColorsGet() : *SorvGraphColorsGet();
    margin = ColorRefToWx(c.windowBackground);
    plotBk = ColorRefToWx(c.graphBackground);
    label = ColorRefToWx(c.windowText);
    title = ColorRefToWx(c.windowFrame);
    readout = ColorRefToWx(c.windowFrame2);
    spectrumSwatch_ = ColorRefToWx(c.plot1);
    overlaySwatch_ = ColorRefToWx(c.OverlayColor(0));
    diffSwatch_ = ColorRefToWx(c.OverlayColor(1));
}

VamXMapping VamGraphPainter::XMapping() const {
    VamXMapping m;
    m.pixelToWorld = [this](int px) { return mapper.PixelToWorldX(px); };
    m.worldToPixel = [this](double x) { return mapper.WorldToPixelX(x); };
    return m;
}

void VamGraphPainter::Layout(wxDC& dc, const wxRect& area) {
    client = area;
    small = theGraphFonts.SmallFont(area);
    medium = theGraphFonts.MediumFont(area);
    dc.SetFont(small);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("01234567", &w, &h);
    cx = w;
    cy = h;
    const int a = 3 * cy + (3 * cy) / 4, b = 2 * cy + (3 * cy) / 4;
    const int L = area.GetLeft(), T = area.GetTop(), R = RightOf(area), B = BottomOf(area);
    plot = FromEdges(L + cx, T + b, R - cx, B - a);
    rightStrip = FromEdges(R - cx, T, R, B - a);
    leftStrip = FromEdges(L, T, L + cx, B);
    bottomStrip = FromEdges(L + cx, B - a, R, B);
    topStrip = FromEdges(L + cx, T, R, T + b);
}

void VamGraphPainter::Fill(wxDC& dc) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(margin));
    for (const wxRect& r : {topStrip, bottomStrip, leftStrip, rightStrip}) dc.DrawRectangle(r);
    dc.SetBrush(wxBrush(plotBk));
    dc.DrawRectangle(plot);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
}

void VamGraphPainter::Draw(wxDC& dc, const wxRect& area, VamModel& m, const VamGraphInputs& in) {
    if (!pens_.Pen(GraphPenSet::kGrid).IsOk()) UseScheme(SorvIsBWBkgColorGet() != 0, SorvThickPenGet());
    Layout(dc, area);
    m.UpdateDivisions();
    m.AutoFitTop();
    const std::string axisTitle = m.AxisTitle();
    const std::string channelText = m.ChannelText();
    Fill(dc);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawTitles(dc, m, axisTitle, channelText, in.centreTitle);
    differenceDrawn = m.DifferenceShown(in.differenceFlag);
    const bool overlay = m.overlay != nullptr && m.overlay->Exists();
    if (plot.GetWidth() > 0 && plot.GetHeight() > 0) {
        if (m.params.freqAxisType == kAxisLinear) DrawLinear(dc, m);
        else if (m.params.freqAxisType == kAxisLog) DrawLog(dc, m);
        else DrawOctave(dc, m);
    }
    if (overlay) DrawLegend(dc);
    DrawProgramName(&dc, WxToColorRef(title), medium, RightOf(plot) + 5, plot.GetTop(), 1);
    DrawInfoLine(dc, m, in);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

void VamGraphPainter::DrawTitles(wxDC& dc, const VamModel&, const std::string& axisTitle,
                                 const std::string& channelText, const std::string& centreTitle) {
    dc.SetTextForeground(title);
    dc.SetFont(medium);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(axisTitle, &w, &h);
    if (w > 2 * plot.GetWidth() / 3) {
        dc.SetFont(small);
        dc.GetTextExtent(axisTitle, &w, &h);
    }
    const int y = BottomOf(topStrip) - h / 5 - h;
    dc.DrawText(axisTitle, topStrip.GetLeft() + 2, y);
    if (!centreTitle.empty()) {
        dc.SetFont(medium);
        wxCoord cw = 0, ch = 0;
        dc.GetTextExtent(centreTitle, &cw, &ch);
        dc.DrawText(centreTitle, plot.GetLeft() + (plot.GetWidth() - cw) / 2, client.GetTop() + ch / 2);
    }
    dc.SetFont(small);
    wxCoord sw = 0, sh = 0;
    dc.GetTextExtent(channelText, &sw, &sh);
    dc.DrawText(channelText, RightOf(plot) - sw, y);
    dc.GetTextExtent("Frequency(Hz)", &sw, &sh);
    dc.DrawText("Frequency(Hz)", RightOf(plot) - sw, BottomOf(plot) + sh + sh / 2);
}

void VamGraphPainter::DrawLegend(wxDC& dc) {
    dc.SetFont(medium);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("Magn", &w, &h);
    const int x = RightOf(plot) + 5;
    int y = BottomOf(plot) - h / 2 - 9;
    dc.SetTextForeground(title);
    auto entry = [&](const wxColour& c, const char* text) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(c));
        dc.DrawRectangle(x, y, 5, 5);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawText(text, x + 6, y + 2 - h / 2);
        y -= h + 2;
    };
    entry(spectrumSwatch_, "Magn");
    entry(overlaySwatch_, "Over");
    if (differenceDrawn) entry(diffSwatch_, "Diff");
}

void VamGraphPainter::LevelGrid(wxDC& dc, const VamModel& m, int labelGap) {
    const float top = m.params.levelTop, bottom = m.levelBottom, range = m.params.levelRange;
    dc.SetFont(small);
    dc.SetTextForeground(label);
    dc.SetPen(pens_.Pen(GraphPenSet::kGrid));
    const int divisions = std::max(m.divisions, 1);
    for (int i = 0; i <= divisions; ++i) {
        const float level = bottom + i * (range / divisions);
        const int y = mapper.WorldToPixelY(level);
        if (i > 0 && i < divisions) dc.DrawLine(plot.GetLeft(), y, RightOf(plot), y);
        const std::string text = VamLevelLabel(level, range);
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(text, &w, &h);
        dc.DrawText(text, plot.GetLeft() - labelGap - w, y - h / 2);
    }
    (void)top;
}

void VamGraphPainter::LogFrequencyGrid(wxDC& dc, const VamModel& m, float minLowForDense) {
    const float low = m.params.freqLow, high = m.params.freqHigh;
    const bool dense = low >= minLowForDense && high / low <= 20000 && plot.GetWidth() >= 300 && SorvDenseFrLabelsGet();
    const double l0 = Log10Safe(low), l1 = Log10Safe(high);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("0", &w, &h);
    const int labelY = BottomOf(plot) + h / 2;
    auto labelAt = [&](double x, float f) {
        std::string text;
        FormatFreqLabel(text, f);
        dc.GetTextExtent(text, &w, &h);
        dc.DrawText(text, mapper.WorldToPixelX(x) - w / 2, labelY);
    };
    const int T = plot.GetTop(), B = BottomOf(plot);
    for (int k = static_cast<int>(std::floor(l0)); k <= l1 && k < 12; ++k) {
        if (k >= l0) {
            dc.SetPen(pens_.Pen(GraphPenSet::kGrid));
            const int x = mapper.WorldToPixelX(k);
            dc.DrawLine(x, T, x, B);
            labelAt(k, static_cast<float>(std::pow(10.0, k)));
        }
        for (int mul = 2; mul <= 9; ++mul) {
            const double x = std::log10(double(mul)) + k;
            if (x <= l0 || x >= l1) continue;
            dc.SetPen(pens_.Pen(GraphPenSet::kSubgrid));
            const int px = mapper.WorldToPixelX(x);
            dc.DrawLine(px, T, px, B);
            if (dense && (mul == 2 || mul == 5)) labelAt(x, static_cast<float>(mul * std::pow(10.0, k)));
        }
    }
}

void VamGraphPainter::PerBinCurve(const VamModel& m, bool logX, const float* values, int n, float rate,
                                  const float* minus) {
    PlotTarget* target = mapper.Target();
    if (target == nullptr) return;
    const std::vector<PixelPoint>& points = curve_.Build(m, mapper.Mapping(), logX, values, n, rate, minus, reduceCurves);
    // Without antialiasing a pixel is the curve's or not, however often it is
    // drawn over, so the few lines of a column draw what a line per bin drew.
    wxGraphicsContext* gc = nullptr;
    if (const auto* dcTarget = dynamic_cast<const DcPlotTarget*>(target); dcTarget && dcTarget->Dc())
        gc = dcTarget->Dc()->GetGraphicsContext();
    const wxAntialiasMode antialias = gc ? gc->GetAntialiasMode() : wxANTIALIAS_NONE;
    if (gc) gc->SetAntialiasMode(wxANTIALIAS_NONE);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) target->MoveTo(points[i].x, points[i].y);
        else target->LineTo(points[i].x, points[i].y);
    }
    if (gc) gc->SetAntialiasMode(antialias);
}

void VamGraphPainter::DrawCursorText(wxDC& dc, const std::string& text, int x) {
    dc.SetFont(small);
    dc.SetTextForeground(label);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    dc.DrawText(text, x, BottomOf(plot) + h + h / 2);
}

void VamGraphPainter::DrawLinear(wxDC& dc, VamModel& m) {
    const float low = m.params.freqLow, high = m.params.freqHigh;
    mapper.SetDeviceRect(&dc, plot);
    mapper.SetWorldRect(low, m.levelBottom, high, m.params.levelTop);
    LevelGrid(dc, m, 2);
    const float s = VamLinearGridStep(low, high);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("0", &w, &h);
    if (s > 0) {
        dc.SetPen(pens_.Pen(GraphPenSet::kGrid));
        const int decimals = s > 1 ? 0 : (s > 0.1f ? 1 : 2);
        const int width = s > 1 ? 5 : (s > 0.1f ? 6 : 7);
        for (long long k = static_cast<long long>(low / s) + 1; k * double(s) <= high && k < 100000; ++k) {
            const int x = mapper.WorldToPixelX(k * double(s));
            dc.DrawLine(x, plot.GetTop(), x, BottomOf(plot));
            const std::string text = Trimmed(Padded(k * double(s), width, decimals));
            dc.GetTextExtent(text, &w, &h);
            dc.DrawText(text, x - w / 2, BottomOf(plot) + h / 2);
        }
    }
    mapper.SetClip();
    const CSpectrumOverlay* o = m.overlay;
    if (o && o->Exists()) {
        dc.SetPen(pens_.Overlay(0));
        PerBinCurve(m, false, o->buffer.get(), o->pointCount, o->sampleRate, nullptr);
    }
    dc.SetPen(pens_.Pen(GraphPenSet::kPlot1));
    if (m.fftSize > 0) PerBinCurve(m, false, m.levels.data(), m.fftSize, m.sampleRate, nullptr);
    if (differenceDrawn) {
        dc.SetPen(pens_.Overlay(1));
        PerBinCurve(m, false, m.levels.data(), m.fftSize, m.sampleRate, o->buffer.get());
    }
    int i0 = 0, i1 = 0;
    m.BinRange(m.fftSize, m.sampleRate, i0, i1);
    if (m.fftSize > 0 && i1 > i0) {
        m.cursorLin = std::clamp(m.cursorLin, i0, i1 - 1);
        const double f = m.cursorLin * double(m.binWidth);
        dc.SetPen(pens_.Pen(GraphPenSet::kCursor));
        const int x = mapper.WorldToPixelX(f);
        dc.DrawLine(x, plot.GetTop(), x, BottomOf(plot));
        mapper.ResetClip();
        const float level = m.levels[m.cursorLin];
        std::string text = "Cursor: " + Padded(f, 7, 1) + " Hz, " + plat::FormatFixed(level, 2) + " dB";
        if (differenceDrawn)
            text += ",  Diff=" + plat::FormatFixed(double(level) - o->buffer[m.cursorLin], 2) + " dB";
        DrawCursorText(dc, text, plot.GetLeft() + 2);
    }
    mapper.ResetClip();
    dc.SetPen(pens_.Pen(GraphPenSet::kTick));
    dc.DrawRectangle(plot);
}

void VamGraphPainter::DrawLog(wxDC& dc, VamModel& m) {
    const float low = m.params.freqLow, high = m.params.freqHigh;
    mapper.SetDeviceRect(&dc, plot);
    mapper.SetWorldRect(Log10Safe(low), m.levelBottom, Log10Safe(high), m.params.levelTop);
    LevelGrid(dc, m, 5);
    LogFrequencyGrid(dc, m, 1.0f);
    mapper.SetClip();
    const CSpectrumOverlay* o = m.overlay;
    if (o && o->Exists()) {
        dc.SetPen(pens_.Overlay(0));
        PerBinCurve(m, true, o->buffer.get(), o->pointCount, o->sampleRate, nullptr);
    }
    dc.SetPen(pens_.Pen(GraphPenSet::kPlot1));
    if (m.fftSize > 0) PerBinCurve(m, true, m.levels.data(), m.fftSize, m.sampleRate, nullptr);
    if (differenceDrawn) {
        dc.SetPen(pens_.Overlay(1));
        PerBinCurve(m, true, m.levels.data(), m.fftSize, m.sampleRate, o->buffer.get());
    }
    int i0 = 0, i1 = 0;
    m.BinRange(m.fftSize, m.sampleRate, i0, i1);
    if (m.fftSize > 0 && i1 > i0) {
        m.cursorLog = std::clamp(m.cursorLog, i0, i1 - 1);
        if (low > m.cursorLog * m.binWidth) m.cursorLog = std::min(static_cast<int>(low / m.binWidth) + 1, m.fftSize / 2 - 1);
        const double f = m.cursorLog * double(m.binWidth);
        dc.SetPen(pens_.Pen(GraphPenSet::kCursor));
        const int x = mapper.WorldToPixelX(Log10Safe(f));
        dc.DrawLine(x, plot.GetTop(), x, BottomOf(plot));
        mapper.ResetClip();
        const float level = m.levels[m.cursorLog];
        std::string text = "Cursor: " + Padded(f, 7, 1) + " Hz, " + plat::FormatFixed(level, 2) + " dB";
        if (differenceDrawn) text += ",  Diff=" + plat::FormatFixed(double(level) - o->buffer[m.cursorLog], 2);
        DrawCursorText(dc, text, plot.GetLeft());
    }
    mapper.ResetClip();
    dc.SetPen(pens_.Pen(GraphPenSet::kTick));
    dc.DrawRectangle(plot);
}

void VamGraphPainter::DrawOctave(wxDC& dc, VamModel& m) {
    const float low = m.params.freqLow, high = m.params.freqHigh;
    const bool smoothing = m.params.freqAxisType == kAxisSmoothing;
    mapper.SetDeviceRect(&dc, plot);
    mapper.SetWorldRect(Log10Safe(low), m.levelBottom, Log10Safe(high), m.params.levelTop);
    LevelGrid(dc, m, 5);
    LogFrequencyGrid(dc, m, 0.1f);
    mapper.SetClip();
    const double bottom = m.levelBottom;
    auto curve = [&](const FracOctaveBands& b, const FracOctaveBands* minus) {
        const int count = minus ? std::min(b.count, minus->count) : b.count;
        for (int i = 0; i < count; ++i) {
            const double c = b.centres[i];
            const double v = minus ? double(b.levels[i]) - minus->levels[i] : double(b.levels[i]);
            if (smoothing) {
                if (i == 0) mapper.MoveTo(Log10Safe(c), v);
                else mapper.LineTo(Log10Safe(c), v);
            } else {
                mapper.DrawBar(Log10Safe(c * b.lowerEdge), bottom, Log10Safe(c * b.upperEdge), v);
            }
        }
    };
    const bool overlay = m.overlay && m.overlay->Exists();
    if (overlay) {
        dc.SetPen(pens_.Overlay(0));
        curve(m.overlayBands, nullptr);
    }
    dc.SetPen(pens_.Pen(GraphPenSet::kPlot1));
    curve(m.bands, nullptr);
    if (differenceDrawn) {
        dc.SetPen(pens_.Overlay(1));
        curve(m.bands, &m.overlayBands);
    }
    FracOctaveBands& b = m.bands;
    if (b.count > 0) {
        b.selected = std::clamp(b.selected, 0, b.count - 1);
        if (low > b.centres[b.selected]) b.FindBand(low);
        else if (high < b.centres[b.selected]) b.FindBand(high);
        const int s = std::clamp(b.selected, 0, b.count - 1);
        dc.SetPen(pens_.Pen(GraphPenSet::kCursor));
        const int x = mapper.WorldToPixelX(Log10Safe(b.centres[s]));
        dc.DrawLine(x, plot.GetTop(), x, BottomOf(plot));
        mapper.ResetClip();
        std::string text = "Cursor: " + Padded(b.centres[s], 8, 2) + " Hz, " + plat::FormatFixed(b.levels[s], 2) + " dB";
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
    dc.GetTextExtent("AA", &w, &h);
    const int y = BottomOf(client) - h - 1;
    int x = plot.GetLeft();
    auto put = [&](const std::string& text) {
        if (text.empty()) return;
        dc.DrawText(text, x, y);
        x += dc.GetTextExtent(text).x + 12;
    };
    const VamViewParams& p = m.params;
    if (p.showRms) put(in.rmsText);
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
