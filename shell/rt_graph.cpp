/*
 * Draws the parts of a frequency graph into a DC and renders a copy of a whole graph to a bitmap.
 * A derived painter readies the pens and fonts, sets the layout rectangles and the mapper, and
 * then calls the fill, grid, curve and cursor steps, which all work from that shared layout. On a
 * logarithmic axis world x is the base-10 logarithm of the frequency, on a linear one the
 * frequency itself. RtRenderCopy runs the draw callback first, then reads the layout, font and
 * colours which that drawing left in the painter.
 */
#include "shell/rt_graph.h"

#include <algorithm>
#include <cmath>

#include <wx/datetime.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "dsp/bands.h"
#include "platform/numbers.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_helpers.h"

namespace rtgraph {

// The floor turns zero or a negative f into -30 instead of minus infinity or NaN.
double Log10Safe(double f) { return std::log10(std::max(f, 1e-30)); }
// Right, bottom of a rectangle in the exclusive sense.
int RightOf(const wxRect& r) { return r.GetLeft() + r.GetWidth(); }
int BottomOf(const wxRect& r) { return r.GetTop() + r.GetHeight(); }
// Crossed edges give an empty rectangle: l = 10 and r = 4 make width 0 at x = 10.
wxRect FromEdges(int l, int t, int r, int b) { return wxRect(l, t, std::max(r - l, 0), std::max(b - t, 0)); }

}  // namespace rtgraph

using namespace rtgraph;

namespace {

// Only leading blanks go, so that a label formatted to a fixed width is centred on its digits;
// blanks alone give an empty string.
std::string Trimmed(std::string s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

// The members hold copies of the scheme's colours, so a later change to the scheme shows only
// after another call.
void RtGraphPainter::UseScheme(bool blackWhite, int thickPen) {
    bw_ = blackWhite;
    if (blackWhite) pens_.UseBlackWhite(thickPen);
    else pens_.UseColor(thickPen);
    const GraphColors& c = blackWhite ? *SorvBWGraphColorsGet() : *SorvGraphColorsGet();
    margin = ColorRefToWx(c.windowBackground);
    plotBk = ColorRefToWx(c.graphBackground);
    label = ColorRefToWx(c.windowText);
    title = ColorRefToWx(c.windowFrame);
    readout = ColorRefToWx(c.windowFrame2);
    plotSwatch_ = ColorRefToWx(c.plot1);
    plot2Swatch_ = ColorRefToWx(c.plot2);
    plot3Swatch_ = ColorRefToWx(c.plot3);
    overlaySwatch_ = ColorRefToWx(c.OverlayColor(0));
    diffSwatch_ = ColorRefToWx(c.OverlayColor(1));
    targetSwatch_ = ColorRefToWx(c.target);
}

// The grid pen stands for the whole set: while it is invalid no scheme was chosen, and the stored
// settings pick one. A scheme set earlier through UseScheme is kept.
void RtGraphPainter::EnsurePens(const wxDC& dc) {
    if (!pens_.Pen(GraphPenSet::kGrid).IsOk()) UseScheme(SorvIsBWBkgColorGet() != 0, SorvThickPenGet());
    pens_.FitTo(dc);
}

// The lambdas read mapper when they are called, so they follow later layouts, and they must not
// outlive the painter.
VamXMapping RtGraphPainter::XMapping() const {
    VamXMapping m;
    m.pixelToWorld = [this](int px) { return mapper.PixelToWorldX(px); };
    m.worldToPixel = [this](double x) { return mapper.WorldToPixelX(x); };
    return m;
}

void RtGraphPainter::ChooseFonts(wxDC& dc, const wxRect& area) {
    client = area;
    small = theGraphFonts.SmallFont(area);
    medium = theGraphFonts.MediumFont(area);
    dc.SetFont(small);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(wxS("01234567"), &w, &h);
    cx = w;
    cy = h;
}

// The transparent pen keeps an outline of the previous pen off the rectangles. The brush is left
// transparent so that later shapes do not cover the plot.
void RtGraphPainter::Fill(wxDC& dc) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(margin));
    for (const wxRect& r : {topStrip, bottomStrip, leftStrip, rightStrip}) dc.DrawRectangle(r);
    dc.SetBrush(wxBrush(plotBk));
    dc.DrawRectangle(plot);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
}

// With bottom -100, range 100 and 10 divisions, labels stand at -100, -90 and so on to 0, but
// lines only from -90 to -10, as the plot's edges get none.
void RtGraphPainter::LevelGrid(wxDC& dc, const RtGraphAxes& a, int labelGap) {
    dc.SetFont(small);
    dc.SetTextForeground(label);
    dc.SetPen(pens_.Pen(GraphPenSet::kGrid));
    // Zero or negative divisions count as one, which avoids a division by zero and labels just the
    // two ends.
    const int divisions = std::max(a.divisions, 1);
    for (int i = 0; i <= divisions; ++i) {
        const float level = a.bottom + i * (a.range / divisions);
        const int y = mapper.WorldToPixelY(level);
        if (i > 0 && i < divisions) dc.DrawLine(plot.GetLeft(), y, RightOf(plot), y);
        const std::string text = VamLevelLabel(level, a.range);
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(wxString::FromUTF8(text), &w, &h);
        dc.DrawText(wxString::FromUTF8(text), plot.GetLeft() - labelGap - w, y - h / 2);
    }
}

void RtGraphPainter::LinearFrequencyGrid(wxDC& dc, const RtGraphAxes& a, int labelTop) {
    const float low = a.low, high = a.high;
    const float s = VamLinearGridStep(low, high);
    if (s <= 0) return;
    wxCoord w = 0, h = 0;
    dc.SetPen(pens_.Pen(GraphPenSet::kGrid));
    // A step above 1 needs no decimals, 0.5 gets one, and 0.1 or less gets two.
    const int decimals = s > 1 ? 0 : (s > 0.1f ? 1 : 2);
    const int width = s > 1 ? 5 : (s > 0.1f ? 6 : 7);
    // Starts at the first multiple above low: low 2000 with step 500 gives k = 5, so 2500, while a
    // multiple equal to high is still drawn. Multiplying k by the step keeps rounding errors from
    // adding up, and the cap on k bounds the loop for a tiny step.
    for (long long k = static_cast<long long>(low / s) + 1; k * double(s) <= high && k < 100000; ++k) {
        const int x = mapper.WorldToPixelX(k * double(s));
        dc.DrawLine(x, plot.GetTop(), x, BottomOf(plot));
        const std::string text = Trimmed(RtFixedWidth(k * double(s), width, decimals));
        dc.GetTextExtent(wxString::FromUTF8(text), &w, &h);
        dc.DrawText(wxString::FromUTF8(text), x - w / 2, BottomOf(plot) + labelTop);
    }
}

void RtGraphPainter::LogFrequencyGrid(wxDC& dc, const RtGraphAxes& a, float minLowForDense, int labelTop,
                                      bool withLimits) {
    const float low = a.low, high = a.high;
    const bool dense = low >= minLowForDense && high / low <= 20000 && plot.GetWidth() >= 300 && SorvDenseFrLabelsGet();
    const double l0 = Log10Safe(low), l1 = Log10Safe(high);
    wxCoord w = 0, h = 0;
    const int labelY = BottomOf(plot) + labelTop;
    auto labelAt = [&](double x, float f) {
        std::string text;
        FormatFreqLabel(text, f);
        dc.GetTextExtent(wxString::FromUTF8(text), &w, &h);
        dc.DrawText(wxString::FromUTF8(text), mapper.WorldToPixelX(x) - w / 2, labelY);
    };
    const int T = plot.GetTop(), B = BottomOf(plot);
    // Starting at the floor covers a decade cut by the low limit: low 20 gives l0 of about 1.301,
    // so k starts at 1, the line at 10 is skipped as too low, and 30 to 90 are still drawn.
    for (int k = static_cast<int>(std::floor(l0)); k <= l1 && k < 12; ++k) {
        if (k >= l0) {
            dc.SetPen(pens_.Pen(GraphPenSet::kGrid));
            const int x = mapper.WorldToPixelX(k);
            dc.DrawLine(x, T, x, B);
            labelAt(k, static_cast<float>(std::pow(10.0, k)));
        }
        for (int mul = 2; mul <= 9; ++mul) {
            const double x = std::log10(double(mul)) + k;
            // A multiple on a limit (20 Hz, 20 kHz) is within it up to rounding.
            const double slack = withLimits ? 1e-6 : 0.0;
            if (x <= l0 - slack || x >= l1 + slack) continue;
            dc.SetPen(pens_.Pen(GraphPenSet::kSubgrid));
            const int px = mapper.WorldToPixelX(x);
            dc.DrawLine(px, T, px, B);
            if (dense && (mul == 2 || mul == 5)) labelAt(x, static_cast<float>(mul * std::pow(10.0, k)));
        }
    }
}

void RtGraphPainter::PerBinCurve(const RtGraphAxes& a, bool logX, const float* values, int n, float rate,
                                 const float* minus) {
    PlotTarget* target = mapper.Target();
    if (target == nullptr) return;
    // Build uses the mapper's present mapping, so the layout must be set before a curve is drawn.
    const std::vector<PixelPoint>& points =
        curve_.Build(a.low, a.high, mapper.Mapping(), logX, values, n, rate, minus, reduceCurves);
    // Without antialiasing a pixel is the curve's or not, however often it is
    // drawn over, so the few lines of a column draw what a line per bin drew.
    wxGraphicsContext* gc = nullptr;
    // Only a target backed by a DC can have a graphics context; for the others gc stays null and
    // the mode is left alone.
    if (const auto* dcTarget = dynamic_cast<const DcPlotTarget*>(target); dcTarget && dcTarget->Dc())
        gc = dcTarget->Dc()->GetGraphicsContext();
    const wxAntialiasMode antialias = gc ? gc->GetAntialiasMode() : wxANTIALIAS_NONE;
    if (gc) gc->SetAntialiasMode(wxANTIALIAS_NONE);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) target->MoveTo(points[i].x, points[i].y);
        else target->LineTo(points[i].x, points[i].y);
    }
    // The context outlives this curve, so whatever is drawn next gets its former mode back.
    if (gc) gc->SetAntialiasMode(antialias);
}

void RtGraphPainter::BandCurve(const FracOctaveBands& b, const FracOctaveBands* minus, bool smoothing,
                               double bottom) {
    // The shorter count keeps the loop inside both sets of levels.
    const int count = minus ? std::min(b.count, minus->count) : b.count;
    for (int i = 0; i < count; ++i) {
        const double c = b.centres[i];
        const double v = minus ? double(b.levels[i]) - minus->levels[i] : double(b.levels[i]);
        if (smoothing) {
            if (i == 0) mapper.MoveTo(Log10Safe(c), v);
            else mapper.LineTo(Log10Safe(c), v);
        } else {
            // The edges are factors of the centre: with 0.9 and 1.1 a centre of 1000 gives a bar
            // from 900 to 1100. Its x is a logarithm, so the mapper must hold a logarithmic axis.
            mapper.DrawBar(Log10Safe(c * b.lowerEdge), bottom, Log10Safe(c * b.upperEdge), v);
        }
    }
}

void RtGraphPainter::CursorLine(wxDC& dc, double worldX) {
    dc.SetPen(pens_.Pen(GraphPenSet::kCursor));
    const int x = mapper.WorldToPixelX(worldX);
    dc.DrawLine(x, plot.GetTop(), x, BottomOf(plot));
}

wxBitmap RtRenderCopy(RtGraphPainter& painter, const wxRect& window, int sizeIndex,
                      const std::function<void(wxDC&, const wxRect&)>& draw, const std::string& info,
                      const char* dateFormat, const std::string& caption, bool addFileAndDate) {
    wxRect area;
    if (sizeIndex != 0) GetGraphSizeRect(sizeIndex, &area);
    else area = window;
    // A bitmap needs at least one pixel each way, even when the window is collapsed.
    area.width = std::max(area.width, 1);
    area.height = std::max(area.height, 1);
    int lineHeight = 0;
    {
        // The bitmap's height depends on the text height, so the font is measured on a throwaway
        // bitmap before the real one is made.
        wxBitmap probe(1, 1, 24);
        wxMemoryDC measure(probe);
        measure.SetFont(theGraphFonts.SmallFont(area));
        lineHeight = measure.GetTextExtent(wxS("12346")).y;
    }
    const int lines = (addFileAndDate ? 1 : 0) + (caption.empty() ? 0 : 1);
    // Two lines of height 12 add 2 × 12 + 4 = 28 rows, with 2 of the 4 spare pixels above the
    // text.
    const int extra = lines > 0 ? lines * lineHeight + 4 : 0;
    wxBitmap bmp(area.width, area.height + extra, 24);
    {
        wxMemoryDC mem(bmp);
        // Must come before the strip, and must draw through this same painter, because plot,
        // small, label and margin are read from it below.
        draw(mem, area);
        if (extra > 0) {
            mem.SetPen(*wxTRANSPARENT_PEN);
            mem.SetBrush(wxBrush(painter.margin));
            mem.DrawRectangle(0, area.height, area.width, extra);
            mem.SetFont(painter.small);
            mem.SetTextForeground(painter.label);
            mem.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            const int x = painter.plot.GetLeft(), right = RightOf(painter.plot);
            int y = area.height + 2;
            if (addFileAndDate) {
                const wxString text = wxString::FromUTF8(info);
                mem.DrawText(text, x, y);
                const int infoEnd = x + mem.GetTextExtent(text).x;
                const wxString date = wxDateTime::Now().Format(wxString::FromUTF8(dateFormat));
                // With right at 600 and a date 120 wide the date starts at 480; an info text
                // ending at 500 pushes it to 510, even past the plot's edge.
                mem.DrawText(date, std::max(right - mem.GetTextExtent(date).x, infoEnd + 10), y);
                y += lineHeight;
            }
            if (!caption.empty()) mem.DrawText(wxString::FromUTF8(caption), x, y);
        }
        // Detaches the bitmap from the DC before it is handed to the caller.
        mem.SelectObject(wxNullBitmap);
    }
    return bmp;
}
