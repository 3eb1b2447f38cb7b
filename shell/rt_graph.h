// What the real-time views' graphs share, drawn into any DC: the colours and
// pens of the scheme, the fonts and the small font's sample extent, the
// strips' fill, the level grid, the linear and logarithmic frequency grids,
// the per-bin curves (through VamCurvePoints), the band curves and bars, and
// the cursor line. The analyser's painter and the frequency-response painter
// derive from it and lay out, title and label their graphs themselves.
#pragma once

#include <functional>
#include <string>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include "analyzer/rt_graph_rules.h"
#include "analyzer/vam_curve.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/plot_mapper.h"

class FracOctaveBands;

// The axes of one drawing: frequency limits, level top, bottom and range, divisions.
struct RtGraphAxes {
    float low = 20, high = 20000;
    float top = 0, bottom = -100, range = 100;
    int divisions = 10;
};

class RtGraphPainter {
public:
    virtual ~RtGraphPainter() = default;
    // The colours of the colour or the black-and-white scheme, and the pens made from it.
    void UseScheme(bool blackWhite, int thickPen);

    // Layout and mapping of the last drawing (the view's mouse uses them).
    wxRect client{0, 0, 0, 0}, plot, bottomStrip, leftStrip, rightStrip, topStrip;
    wxFont small, medium;
    int cx = 0, cy = 0;
    CPlotMapper mapper;
    VamXMapping XMapping() const;
    // The per-bin curves are drawn through the few vertices of each pixel
    // column (the same pixels); false draws a line to every bin.
    bool reduceCurves = true;

    wxColour margin, plotBk, label, title, readout;
    const GraphPenSet& Pens() const { return pens_; }

protected:
    // The pens, made from the active scheme when none were made yet, fitted
    // to the DC the drawing goes to (GraphPenSet::FitTo).
    void EnsurePens(const wxDC& dc);
    // Fonts for the area and cx, cy of "01234567" in the small font.
    void ChooseFonts(wxDC& dc, const wxRect& area);
    // The four strips in the margin colour, the plot in the plot's.
    void Fill(wxDC& dc);
    // divisions + 1 level labels, right-aligned labelGap pixels left of the
    // plot, and the grid lines between them.
    void LevelGrid(wxDC& dc, const RtGraphAxes& a, int labelGap);
    // Lines and labels of the linear axis every VamLinearGridStep; the labels' top at plot bottom + labelTop.
    void LinearFrequencyGrid(wxDC& dc, const RtGraphAxes& a, int labelTop);
    // Decades (grid pen, labelled) and their multiples (sub-grid pen); 2 and 5
    // labelled too on a wide plot when low ≥ minLowForDense and high / low ≤
    // 20000. Multiples on a limit are drawn when withLimits, else only those
    // strictly inside.
    void LogFrequencyGrid(wxDC& dc, const RtGraphAxes& a, float minLowForDense, int labelTop, bool withLimits = false);
    // values[k] (less minus[k]) over the bins RtBinRange gives, on the present pen.
    void PerBinCurve(const RtGraphAxes& a, bool logX, const float* values, int n, float rate, const float* minus);
    // Band levels (less minus' levels) as a polyline through the centres
    // (smoothing) or as bars from bottom.
    void BandCurve(const FracOctaveBands& b, const FracOctaveBands* minus, bool smoothing, double bottom);
    // The cursor pen's vertical line at world x over the plot's height.
    void CursorLine(wxDC& dc, double worldX);

    GraphPenSet pens_;
    VamCurvePoints curve_;
    bool bw_ = false;
    wxColour plotSwatch_, plot2Swatch_, plot3Swatch_, overlaySwatch_, diffSwatch_, targetSwatch_;
};

// The copy's bitmap: the graph drawn by draw on the area of size preset
// sizeIndex (0: window), and below it, in a strip of the margin colour, the
// information line when addFileAndDate (info at the plot's left, the local
// time in dateFormat right-aligned to the plot's right edge but at least 10
// pixels after info) and then the caption; the strip is lines × the small
// font's height of "12346" + 4 pixels, none without lines.
wxBitmap RtRenderCopy(RtGraphPainter& painter, const wxRect& window, int sizeIndex,
                      const std::function<void(wxDC&, const wxRect&)>& draw, const std::string& info,
                      const char* dateFormat, const std::string& caption, bool addFileAndDate);

// Helpers of the painters.
namespace rtgraph {
double Log10Safe(double f);
int RightOf(const wxRect& r);
int BottomOf(const wxRect& r);
wxRect FromEdges(int l, int t, int r, int b);
}  // namespace rtgraph
