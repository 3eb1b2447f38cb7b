// The modulation transfer function graph: draws an MtfModel (m from 0 to 1
// over 0.5 to 20 Hz on a logarithmic axis, the cursor and its read-out) and
// maps the arrow keys and the mouse onto its cursor.
#pragma once

#include "room/mtf_model.h"
#include "shell/ui/graph_window.h"

class CMtfView : public GraphWindow {
public:
    static constexpr const char* kWindowClass = "MtfCtrlClass";

    CMtfView();

    void SetData(const PirParams& header, const float* samples);
    // A band item: false (nothing redrawn) when the band does not fit the sample rate.
    bool SetBand(float centre);

    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    void Draw(wxDC& dc, const wxRect& area) override;

    // The cursor for a pointer at device column x of the last drawing.
    void SetCursorFromX(int x);
    const CPlotMapper& Mapper() const { return mapper_; }

    MtfModel model;

private:
    void DrawGrid(wxDC& dc);
    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);

    CPlotMapper mapper_;
    bool dragging_ = false;
};
