// The energy-time curve graph: draws an EtcModel (the envelope in dB with its
// time axis, zoom, cursor, marker and read-outs) and maps keys and mouse onto
// it through the sample-trace helpers.
#pragma once

#include "room/etc_model.h"
#include "shell/trace/sample_trace.h"
#include "shell/ui/graph_window.h"

class CEtcView : public GraphWindow {
public:
    static constexpr const char* kWindowClass = "GraphCtrlClass";

    CEtcView();

    // The envelope of the samples by the window type.
    void SetData(const PirParams& header, const float* samples, int windowType);

    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    void Draw(wxDC& dc, const wxRect& area) override;

    const CPlotMapper& Mapper() const { return mapper_; }

    EtcModel model;
    bool xInMs = true;

private:
    void DrawAxes(wxDC& dc);
    void DrawCurve(wxDC& dc);

    CPlotMapper mapper_;
    TracePointer pointer_;
};
