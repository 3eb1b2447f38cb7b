// The energy decay graph: draws a RevViewModel (the band's energy envelope
// and Schroeder decay curve in dB over time, cursor, marker and read-outs)
// and maps keys and mouse onto it.
#pragma once

#include "room/rev_view_model.h"
#include "shell/ui/graph_window.h"

class CRevView : public GraphWindow {
public:
    static constexpr const char* kWindowClass = "GraphCtrlClass";

    CRevView();

    void SetData(const PirParams& header, const float* samples);
    // The band, tail and method as set on the model; the caller redraws.
    void Compute(const float* samples) { model.Compute(samples); }

    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    void Draw(wxDC& dc, const wxRect& area) override;

    const CPlotMapper& Mapper() const { return mapper_; }

    RevViewModel model;

private:
    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);
    void DrawAxes(wxDC& dc);
    void DrawCurve(wxDC& dc, const std::vector<float>& values, int pen);
    // The plot column of a point (from the plot's left edge).
    int Column(const wxPoint& p) const { return p.x - layout_.plot.x; }

    CPlotMapper mapper_;
    enum class Drag { kNone, kCursor, kScroll, kMarker } drag_ = Drag::kNone;
    int dragX_ = 0, cursorOut_ = 0, markerOut_ = 0;
};
