// The step-response graph: draws a StepModel as a volt trace (the running
// sum of the impulse response) with its zoom, gain, offset, cursor, marker
// and read-outs, and maps keys, mouse and the dialog's controls onto it.
#pragma once

#include "room/step_model.h"
#include "shell/trace/sample_trace.h"
#include "shell/ui/graph_window.h"

class CStepView : public GraphWindow {
public:
    static constexpr const char* kWindowClass = "StepCtrlClass";

    CStepView();

    // The step response of the samples.
    void SetData(const PirParams& header, const float* samples);

    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    void Draw(wxDC& dc, const wxRect& area) override;

    // The dialog's spins (delta: -1 upper arrow, 1 lower) and buttons (0):
    // offset 1309 and Null 1089, gain 1312 and Max/Min 1083/1084, zoom 1085
    // and Max/Min 1087/1088, scroll 1086.
    void OnControl(int id, int delta);

    const CPlotMapper& Mapper() const { return mapper_; }

    StepModel model;
    bool xInMs = true;

private:
    CPlotMapper mapper_;
    TracePointer pointer_;
};
