// The spectrum analyser's graph drawn from a VamModel into any DC and area:
// layout, level and frequency grids, the linear, logarithmic and octave
// curves with overlay and difference, cursor, titles, legend, read-out line
// and program name. The analyser view draws through it on screen, into the
// clipboard's bitmap and on the printer; the transient-spectrum window can
// draw through it too.
#pragma once

#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include "analyzer/vam_curve.h"
#include "analyzer/vam_model.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/plot_mapper.h"

// What the graph shows beside the model.
struct VamGraphInputs {
    int differenceFlag = 0;   // show the difference from the overlay
    int generatorType = 0;    // decides which read-outs the line shows
    std::string rmsText;      // shown while the model's show RMS is on
    std::string centreTitle;  // centred over the plot (empty here)
};

class VamGraphPainter {
public:
    // The colours of the colour or the black-and-white scheme, and the pens made from it.
    void UseScheme(bool blackWhite, int thickPen);

    // Lays the strips out for area (fonts, cx and cy of "01234567" in the small font).
    void Layout(wxDC& dc, const wxRect& area);
    // The whole graph: layout, divisions, automatic top, fill, titles, legend,
    // curves, cursor, program name and read-out line.
    void Draw(wxDC& dc, const wxRect& area, VamModel& model, const VamGraphInputs& in);

    // Layout and mapping of the last drawing (the view's mouse uses them).
    wxRect client{0, 0, 0, 0}, plot, bottomStrip, leftStrip, rightStrip, topStrip;
    wxFont small, medium;
    int cx = 0, cy = 0;
    CPlotMapper mapper;
    VamXMapping XMapping() const;
    // True when the curves drew the difference.
    bool differenceDrawn = false;
    // The per-bin curves are drawn through the few vertices of each pixel
    // column (the same pixels); false draws a line to every bin.
    bool reduceCurves = true;

    wxColour margin, plotBk, label, title, readout;
    const GraphPenSet& Pens() const { return pens_; }

private:
    void Fill(wxDC& dc);
    void DrawTitles(wxDC& dc, const VamModel& m, const std::string& axisTitle, const std::string& channelText,
                    const std::string& centreTitle);
    void DrawLegend(wxDC& dc);
    void LevelGrid(wxDC& dc, const VamModel& m, int labelGap);
    void LogFrequencyGrid(wxDC& dc, const VamModel& m, float minLowForDense);
    void PerBinCurve(const VamModel& m, bool logX, const float* values, int n, float rate, const float* minus);
    void DrawLinear(wxDC& dc, VamModel& m);
    void DrawLog(wxDC& dc, VamModel& m);
    void DrawOctave(wxDC& dc, VamModel& m);
    void DrawCursorText(wxDC& dc, const std::string& text, int x);
    void DrawInfoLine(wxDC& dc, const VamModel& m, const VamGraphInputs& in);

    GraphPenSet pens_;
    VamCurvePoints curve_;
    bool bw_ = false;
    wxColour spectrumSwatch_, overlaySwatch_, diffSwatch_;
};
