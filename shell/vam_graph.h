// The spectrum analyser's graph drawn from a VamModel into any DC and area:
// layout, level and frequency grids, the linear, logarithmic and octave
// curves with overlay and difference, cursor, titles, legend, read-out line
// and program name. The analyser view draws through it on screen, into the
// clipboard's bitmap and on the printer; the transient-spectrum window can
// draw through it too.
#pragma once

#include <string>
#include <vector>

#include "analyzer/vam_model.h"
#include "shell/rt_graph.h"

// What the graph shows beside the model.
struct VamGraphInputs {
    int differenceFlag = 0;   // show the difference from the overlay
    int generatorType = 0;    // decides which read-outs the line shows
    std::string rmsText;      // shown while the model's show RMS is on
    std::string centreTitle;  // centred over the plot (empty here)
    bool fixedSpectrum = false;  // one recorded spectrum: no channel text, no legend
};

class VamGraphPainter : public RtGraphPainter {
public:
    // Lays the strips out for area (fonts, cx and cy of "01234567" in the small font).
    void Layout(wxDC& dc, const wxRect& area);
    // The whole graph: layout, divisions, automatic top, fill, titles, legend,
    // curves, cursor, program name and read-out line.
    void Draw(wxDC& dc, const wxRect& area, VamModel& model, const VamGraphInputs& in);

    // True when the curves drew the difference.
    bool differenceDrawn = false;

private:
    static RtGraphAxes AxesOf(const VamModel& m);
    void DrawTitles(wxDC& dc, const std::string& axisTitle, const std::string& channelText,
                    const std::string& centreTitle);
    void DrawLegend(wxDC& dc);
    void DrawLinear(wxDC& dc, VamModel& m);
    void DrawLog(wxDC& dc, VamModel& m);
    void DrawOctave(wxDC& dc, VamModel& m);
    void DrawCursorText(wxDC& dc, const std::string& text, int x);
    void DrawInfoLine(wxDC& dc, const VamModel& m, const VamGraphInputs& in);
};
