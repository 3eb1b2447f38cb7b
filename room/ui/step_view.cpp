/*
 * Connects a StepModel to a graph window: samples go into the model, Draw renders it, and keys,
 * mouse and dialog controls change its state before a redraw.
 */
#include "room/ui/step_view.h"

#include <wx/dc.h>

CStepView::CStepView() : GraphWindow(kWindowClass) {
    BindTraceEvents(*this, pointer_, model.nav, xInMs, true,
                    [this](NavKey key, NavModifiers mods) { return model.Key(key, mods); });
}

void CStepView::SetData(const PirParams& header, const float* samples) {
    model.SetData(header, samples);
    // Data may be set before the window exists; there is nothing to redraw then.
    if (GetHandle()) Redraw();
}

GraphWindow::PlotLayout CStepView::LayoutFor(wxDC& dc, const wxRect& area) const {
    return MakeLayout(dc, area, 2.5, 3, 0.375);
}

void CStepView::Draw(wxDC& dc, const wxRect& area) {
    // The layout comes first because the model needs the plot's size before it is drawn.
    layout_ = LayoutFor(dc, area);
    model.SetPlotSize(layout_.plot.GetWidth(), layout_.plot.GetHeight());
    const TraceAxisText axes{"Step response", "V/V",
                             double(model.nav.gain) * model.voltsPerUnit * model.fullScale, 2, xInMs,
                             double(model.msPerSample)};
    DrawTraceGraph(dc, *this, layout_, model.nav, mapper_, model.step.data(), axes, model.CursorReadOut(),
                   model.GateReadOut());
}

void CStepView::OnControl(int id, int delta) {
    SetFocus();
    // The offset moves by a twelfth of the height; the rest is the trace family's.
    if (id == 1309) {
        // A spin's upper arrow sends -1 and moves the trace up; 1 moves it down.
        if (delta <= 0) model.OffsetUp();
        else model.OffsetDown();
    } else if (!TraceControl(model.nav, id, delta)) {
        // An id the trace controls do not handle changes nothing, so no redraw follows.
        return;
    }
    Redraw();
}
