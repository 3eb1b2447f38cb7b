// The frequency-response graph of the single-channel view drawn from a
// CorrModel into any DC and area: layout, level and frequency grids, the
// linear, logarithmic and octave curves with overlay, target curves and
// difference, cursor and its line, titles, legend and program name. The view
// draws through it on screen, into the clipboard's bitmap and on the printer.
// The dual-channel painter derives from it: the averaging text's line, what
// is drawn over the magnitude, the legend and the program name are its hooks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analyzer/corr_model.h"
#include "shell/rt_graph.h"
#include "shell/core/target_fr.h"

// What the graph shows beside the model.
struct CorrGraphInputs {
    const std::vector<std::unique_ptr<CTargetFr>>* targets = nullptr;  // the document's target curves
    std::string centreTitle;                                           // centred over the plot (empty here)
};

class CorrGraphPainter : public RtGraphPainter {
public:
    // The strips for area: plot (left + cx, top + 2·cy + 3·cy/4, right − cx, bottom − 3·cy).
    void Layout(wxDC& dc, const wxRect& area);
    // The whole graph: layout, divisions, automatic top, fill, titles,
    // curves, cursor, frame, legend and program name.
    void Draw(wxDC& dc, const wxRect& area, CorrModel& model, const CorrGraphInputs& in);

    // True when the curves drew the difference; the legend's items of the last drawing.
    bool differenceDrawn = false;
    std::vector<std::string> legend;

protected:
    static RtGraphAxes AxesOf(const CorrModel& m);
    // The line of the averaging text, given the title's.
    virtual int AveragingTextY(int titleY) const { return titleY; }
    // What is drawn over the magnitude graph of the axis (nothing here).
    virtual void DrawOverMagnitude(wxDC&, CorrModel&) {}
    // Only while an overlay exists: "Magn", "Over", "Targ", "Diff" upwards from the plot bottom.
    virtual void DrawLegend(wxDC& dc, const CorrModel& m, bool targets);
    // The program name, upright at the plot's right.
    virtual void DrawName(wxDC& dc, const CorrModel& m);
    // One legend item: a 5 × 5 square in its colour and the name (kept in `legend`).
    void LegendItem(wxDC& dc, const wxColour& c, const char* name, int squareX, int squareY, int textX, int textY);

private:
    void DrawTitles(wxDC& dc, const CorrModel& m, const std::string& centreTitle);
    void DrawTargets(const CorrModel& m, const CorrGraphInputs& in, bool logX);
    void DrawPerBin(wxDC& dc, CorrModel& m, const CorrGraphInputs& in, bool logX);
    void DrawOctave(wxDC& dc, CorrModel& m, const CorrGraphInputs& in);
    void DrawCursor(wxDC& dc, CorrModel& m, double worldX);
};
