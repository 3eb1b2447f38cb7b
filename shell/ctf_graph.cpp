/*
 * Lays the phase and coherence curves of a dual-channel model over the magnitude graph, with their
 * axis labels, legend entries and program name. DrawOverMagnitude chooses the curves from the
 * channel-mode bits and the axis type; four thin wrappers then hand range, labels, pen and data to
 * DrawQuantity, which does the drawing. The one mapper is re-aimed for each quantity, so labels
 * and curve must both be drawn before the next quantity sets its own world rectangle. Legend and
 * name placement depend on the same mode bits and on whether an overlay exists.
 */
#include "shell/ctf_graph.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

using namespace rtgraph;

namespace {

constexpr int kAxisLog = 1, kAxisSmoothing = 2;
constexpr const char* kPhaseTitle = "Ph (\xc2\xb0)";  // "°" in UTF-8

bool HasOverlay(const CorrModel& m) { return m.overlay != nullptr && m.overlay->Exists(); }

}  // namespace

// Measured up from the bottom of the top strip, so the title's y passed in plays no part.
int CtfGraphPainter::AveragingTextY(int) const { return BottomOf(topStrip) - cy - 2; }

void CtfGraphPainter::DrawOverMagnitude(wxDC& dc, CorrModel& model) {
    // Cleared before the early return, so a bands axis or a model of another type leaves both
    // flags false and not at their values from the last drawing.
    phaseDrawn = coherenceDrawn = false;
    const auto* m = dynamic_cast<const CtfModel*>(&model);
    const int axis = model.params.axisType;
    if (m == nullptr || axis > kAxisSmoothing) return;  // nothing on the bands axis
    // Bit 0 asks for the phase, bit 1 for the coherence; a mode of 3 draws both, the coherence on
    // top.
    if (m->channelMode & 1)
        phaseDrawn = axis == kAxisSmoothing ? DrawSmoothedPhase(dc, *m) : DrawPhase(dc, *m, axis == kAxisLog);
    if (m->channelMode & 2)
        coherenceDrawn = axis == kAxisSmoothing ? DrawSmoothedCoherence(dc, *m) : DrawCoherence(dc, *m, axis == kAxisLog);
}

// The axis starts at -180 and ends at the span minus 180: a span of 450 runs from -180 to 270,
// which leaves room above +180 for the title.
bool CtfGraphPainter::DrawPhase(wxDC& dc, const CtfModel& m, bool logX) {
    return DrawQuantity(dc, m, logX, -180.0, m.PhaseAxisSpan() - 180.0, &CtfGraphPainter::PhaseLabels,
                        GraphPenSet::kPlot2, &m.phase, nullptr);
}

// The x axis is logarithmic here without a choice, because BandPolyline places its points at the
// logarithm of the band centres.
bool CtfGraphPainter::DrawSmoothedPhase(wxDC& dc, const CtfModel& m) {
    return DrawQuantity(dc, m, true, -180.0, m.PhaseAxisSpan() - 180.0, &CtfGraphPainter::PhaseLabels,
                        GraphPenSet::kPlot2, nullptr, &m.smoothedPhase);
}

bool CtfGraphPainter::DrawCoherence(wxDC& dc, const CtfModel& m, bool logX) {
    return DrawQuantity(dc, m, logX, 0.0, m.CoherenceAxisTop(), &CtfGraphPainter::CoherenceLabels, GraphPenSet::kPlot3,
                        &m.coherence, nullptr);
}

bool CtfGraphPainter::DrawSmoothedCoherence(wxDC& dc, const CtfModel& m) {
    return DrawQuantity(dc, m, true, 0.0, m.CoherenceAxisTop(), &CtfGraphPainter::CoherenceLabels,
                        GraphPenSet::kPlot3, nullptr, &m.smoothedCoherence);
}

// Exactly one of perBin and perBand is expected to be set: a null perBin means that perBand is
// dereferenced. The result is true only when the curve itself was drawn.
bool CtfGraphPainter::DrawQuantity(wxDC& dc, const CtfModel& m, bool logX, double bottom, double top, Labels labels,
                                   int pen, const std::vector<float>* perBin, const std::vector<float>* perBand) {
    const RtGraphAxes a = AxesOf(m);
    mapper.SetDeviceRect(&dc, plot);
    if (logX) mapper.SetWorldRect(Log10Safe(a.low), bottom, Log10Safe(a.high), top);
    else mapper.SetWorldRect(a.low, bottom, a.high, top);
    (this->*labels)(dc, m);
    // The labels are already out by now, so a model with no response, or with no bands for a band
    // curve, still shows its axis.
    if (!m.HasResponse() || (perBand != nullptr && m.bands.count <= 0)) return false;
    // Clipping starts after the labels, which may stand in the margin outside the plot, and is
    // taken off again before returning.
    mapper.SetClip();
    dc.SetPen(pens_.Pen(pen));
    if (perBin != nullptr) PerBinCurve(a, logX, perBin->data(), m.fftSize, m.sampleRate, nullptr);
    else BandPolyline(m.bands, *perBand);
    mapper.ResetClip();
    return true;
}

void CtfGraphPainter::BandPolyline(const FracOctaveBands& b, const std::vector<float>& values) {
    // The shorter of the band count and the value vector sets the limit, so neither is read past
    // its end; zero points draw nothing.
    const int count = std::min<int>(b.count, int(values.size()));
    for (int i = 0; i < count; ++i) {
        const double x = Log10Safe(b.centres[i]);
        if (i == 0) mapper.MoveTo(x, values[std::size_t(i)]);
        else mapper.LineTo(x, values[std::size_t(i)]);
    }
}

// Labels each division from -180 up to +180 and puts the axis title on the next free one. With a
// span of 450 and 10 divisions the step is 45: i = 0 to 8 gives -180 to 180, and the title stands
// at i = 9, at 225.
void CtfGraphPainter::PhaseLabels(wxDC& dc, const CtfModel& m) {
    dc.SetFont(small);
    dc.SetTextForeground(label);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // At least one division, so the step below never divides by zero.
    const int divisions = std::max(m.divisions, 1);
    const double step = m.PhaseAxisSpan() / divisions;
    wxCoord w = 0, h = 0;
    int i = 0;
    // The small tolerance keeps the +180 label when i * step comes out slightly high from
    // rounding.
    for (; i <= divisions && i * step - 180.0 <= 180.0 + 1e-6; ++i) {
        const double value = i * step - 180.0;
        const std::string text = RtFixedWidth(value, 6, 1);
        dc.GetTextExtent(wxString::FromUTF8(text), &w, &h);
        dc.DrawText(wxString::FromUTF8(text), RightOf(plot) + 2, mapper.WorldToPixelY(value) - h / 2);
    }
    // When the numbers used up every division, as with a span of 360, i is already past the last
    // one and the title is left out.
    if (i <= divisions) {
        const wxString t = wxString::FromUTF8(kPhaseTitle);
        dc.GetTextExtent(t, &w, &h);
        dc.DrawText(t, RightOf(plot) + 5, mapper.WorldToPixelY(i * step - 180.0) - h / 2);
    }
}

// Labels run from 0 to 1 and the title takes the next division, if there is one. A top of 2 with
// 10 divisions gives a step of 0.2: 1.00 falls at i = 5 and the title at i = 6.
void CtfGraphPainter::CoherenceLabels(wxDC& dc, const CtfModel& m) {
    const bool inside = (m.channelMode & 1) != 0;
    const int divisions = std::max(m.divisions, 1);
    const double step = m.CoherenceAxisTop() / divisions;
    dc.SetFont(small);
    if (inside) {
        // Beside the phase labels of the margin: inside the plot, opaque on its background.
        dc.SetTextForeground(plot3Swatch_);
        dc.SetTextBackground(plotBk);
        dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    } else {
        dc.SetTextForeground(label);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    }
    wxCoord w = 0, h = 0;
    // Inside the plot the 0 label is skipped, as it would sit across the bottom edge.
    int i = inside ? 1 : 0;
    auto place = [&](const wxString& text, double value) {
        dc.GetTextExtent(text, &w, &h);
        const int x = inside ? RightOf(plot) - 5 - w : RightOf(plot) + 2;
        dc.DrawText(text, x, mapper.WorldToPixelY(value) - h / 2);
    };
    for (; i <= divisions && i * step <= 1.0 + 1e-6; ++i) place(wxString::FromUTF8(plat::FormatFixed(i * step, 2)), i * step);
    if (i <= divisions) place(wxString::FromUTF8(inside ? "Coh" : " Coh"), i * step);
    // Back to transparent, so that text drawn later does not get the opaque background of the
    // inside labels.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void CtfGraphPainter::DrawLegend(wxDC& dc, const CorrModel& model, bool targets) {
    // What this axis shows of the phase and the coherence (nothing on the bands axis).
    const auto* ctf = dynamic_cast<const CtfModel*>(&model);
    // The same axis limit as in DrawOverMagnitude, so the legend names no phase or coherence on an
    // axis that does not draw them; any model that is not a CtfModel also gives 0.
    const int mode = ctf != nullptr && model.params.axisType <= kAxisSmoothing ? ctf->channelMode & 3 : 0;
    dc.SetFont(medium);
    dc.SetTextForeground(title);
    const int x = RightOf(plot) + 5;
    std::vector<std::pair<wxColour, const char*>> items = {{plotSwatch_, "Magn"}};
    if (mode != 0) {
        if (mode & 1) items.emplace_back(plot2Swatch_, "Ph");
        if (mode & 2) items.emplace_back(plot3Swatch_, "Coh");
    }
    items.emplace_back(overlaySwatch_, "Over");
    if (targets) items.emplace_back(targetSwatch_, "Targ");
    if (differenceDrawn) items.emplace_back(diffSwatch_, "Diff");
    if (mode == 0) {
        // Upwards from the plot bottom.
        int square = BottomOf(plot) - 11, text = BottomOf(plot) - cy - 2;
        // The list is walked from the bottom up, so "Magn" ends lowest and the optional entries
        // stack above it.
        for (const auto& [c, name] : items) {
            LegendItem(dc, c, name, x, square, x + 7, text);
            square -= cy + 2;
            text -= cy + 2;
        }
        return;
    }
    // Downwards from the plot top, beside the phase and coherence labels.
    int text = plot.GetTop() + 3;
    // In this direction "Magn" comes first at the top and the others follow below it.
    for (const auto& [c, name] : items) {
        LegendItem(dc, c, name, x, text + cy / 2 - 2, x + 7, text);
        text += cy + 1;
    }
}

void CtfGraphPainter::DrawName(wxDC& dc, const CorrModel& m) {
    if (!HasOverlay(m)) {
        CorrGraphPainter::DrawName(dc, m);
        return;
    }
    // Inside the plot's top-right corner while the margin holds the legend.
    dc.SetFont(medium);
    // The width is measured in the font handed to DrawProgramName, so that the name ends 3 pixels
    // inside the plot's right edge.
    const int w = dc.GetTextExtent(wxS("SORV")).x;
    DrawProgramName(&dc, WxToColorRef(plot3Swatch_), medium, RightOf(plot) - 3 - w, plot.GetTop() + 3, 0);
}
