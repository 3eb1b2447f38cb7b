/*
 * Turns computed slices into one of two drawings. Recompute fills slices, and Draw picks the
 * sonogram or the waterfall by drawMode; each of those describes its picture in a plain structure
 * with a level callback and hands it to a shared drawing routine. The callbacks read slices while
 * drawing, so they use the data of the last Recompute.
 */
#include "decay/ui/csd_view.h"

#include <cmath>
#include <vector>

#include "shell/core/sorv_records.h"

// gatedMs converts a sample count to milliseconds: 480 samples at 48000 Hz give 10 ms. A sample
// rate of zero or less gives 0 instead of a division by zero.
CsdView::CsdView(const CsdParams& params)
    : DecayGraph(kWindowClass),
      slices(params),
      shortGate(params.shortGate != 0),
      gatedMs(params.sampleRate > 0 ? params.gatedLength * 1000.0f / params.sampleRate : 0.0f),
      smooth_(params.smooth != 0) {
    drawMode = params.drawMode == 1 ? 1 : 0;
    SetRange(params.dbRange);
}

void CsdView::Recompute() {
    slices.Compute();
    computed_ = true;
    // Without a window handle there is nothing to repaint yet, but the slices are still computed.
    if (GetHandle()) Refresh(true);
}

std::string CsdView::Title(bool withSmoothing) const {
    const char* name = slices.Stf() ? "Cumulative STF Spectrum" : "Cumulative Spectral Decay";
    // Smoothing is named only when it is switched on and the axis is logarithmic.
    if (withSmoothing && smooth_ && slices.LogAxis())
        return std::string(name) + " (smoothed 1/" + std::to_string(slices.SmoothingResolution()) + " octave)";
    return name;
}

void CsdView::Draw(wxDC& dc, const wxRect& area) {
    if (drawMode == 1) DrawSonogram(dc, area);
    else DrawWaterfall(dc, area);
}

void CsdView::DrawWaterfall(wxDC& dc, const wxRect& area) {
    const int blocks = slices.BlockCount();
    CommonWaterfall w;
    w.curves = blocks;
    w.points = slices.PointCount();
    // Curve c from the front is block B - 1 - c: the first block at the back.
    w.level = [this, blocks](int c, int j) { return slices.Slice(blocks - 1 - c)[j]; };
    // The depth scales with the dB range: at 40 dB it is 90 for STF and 36 for CSD.
    w.depthY = (slices.Stf() ? 2.25 : 0.9) * Range();
    w.title = Title(true);
    w.span = slices.TimeSpanMs();
    w.spanFormat = CsdTimeFormat(slices.TimeSpanMs());
    w.unit = " ms";
    w.zeroLabel = "  0";
    w.logAxis = slices.LogAxis();
    w.fFirst = slices.LowestFrequency();
    w.fLast = slices.TopFrequency();
    if (shortGate) w.gateLabel = DecayFormat("Gated %.2f ms ", gatedMs);
    DrawCommonWaterfall(dc, area, w);
}

void CsdView::DrawSonogram(wxDC& dc, const wxRect& area) {
    Sonogram s;
    s.rows = slices.BlockCount();
    s.points = slices.PointCount();
    s.logAxis = slices.LogAxis();
    const float* f = slices.Frequencies();
    s.worldX.resize(static_cast<std::size_t>(s.points));
    // On a log axis positions are decades, so 1000 Hz lies at 3.
    for (int i = 0; i < s.points; ++i) s.worldX[static_cast<std::size_t>(i)] = s.logAxis ? std::log10(double(f[i])) : f[i];
    s.fFirst = slices.LowestFrequency();
    s.fLast = slices.TopFrequency();
    // Rows follow block order directly, unlike the reversed curves of the waterfall.
    s.level = [this](int r, int i) { return slices.Slice(r)[i]; };
    s.title = Title(false);
    const float span = slices.TimeSpanMs();
    // Label k stands at k tenths of the span: with 20 ms, k = 5 is 10 ms.
    s.timeLabel = [span](int k) {
        return k == 0 ? std::string("ms 0") : DecayFormat(CsdTimeFormat(span), span * k / 10.0);
    };
    DrawSonogramCommon(dc, area, s);
}
