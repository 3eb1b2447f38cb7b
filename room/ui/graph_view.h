// Drawing steps the room-acoustics graphs share.
#pragma once

#include <wx/spinbutt.h>

#include "shell/ui/graph_window.h"

// The plot frame with the tick pen and the program name beside it; then the
// DC's pen, brush and font are deselected.
void FinishRoomGraph(const GraphWindow& graph, wxDC& dc, const GraphWindow::PlotLayout& l);

// The zoom and scroll controls of a window over a span of samples, bound to
// the model's operations, each followed by a redraw: the zoom spin's upper
// arrow zooms in and its lower one out, the scroll spin's upper arrow goes 40
// columns back and its lower one 40 forward, Max zooms to the cursor-marker
// span and Min shows all.
template <class Dialog, class Model>
void BindSpanControls(Dialog& dlg, GraphWindow& graph, Model& model, int zoomSpin, int scrollSpin, int zoomMax,
                      int zoomMin) {
    const auto step = [&dlg, &graph, &model](auto op) {
        op(model);
        if (dlg.HasGraph()) graph.Redraw();
    };
    dlg.Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step([](Model& m) { m.ZoomIn(); }); }, zoomSpin);
    dlg.Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step([](Model& m) { m.ZoomOut(); }); }, zoomSpin);
    dlg.Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step([](Model& m) { m.Scroll(-40); }); }, scrollSpin);
    dlg.Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step([](Model& m) { m.Scroll(40); }); }, scrollSpin);
    dlg.Bind(wxEVT_BUTTON, [step](wxCommandEvent&) { step([](Model& m) { m.ZoomToSpan(); }); }, zoomMax);
    dlg.Bind(wxEVT_BUTTON, [step](wxCommandEvent&) { step([](Model& m) { m.ShowAll(); }); }, zoomMin);
}
