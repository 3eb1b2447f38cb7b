// The graph of the input cross-correlation window ("CorrCtrlClass"): draws a
// CrCorrModel (grid, labels, the min/max trace, cursor, marker, read-outs)
// and maps keys, mouse and the dialog's controls onto it.
#pragma once

#include <wx/event.h>

#include "shell/core/cr_corr_model.h"
#include "shell/trace/sample_trace.h"
#include "shell/ui/graph_window.h"
#include "shell/ui/plot_mapper.h"

class CCrCorrGraph : public GraphWindow {
public:
    CCrCorrGraph();

    // The layout for the window's client area: the model learns its plot size.
    void Init();
    // The correlation of the two blocks (CrCorrModel::Compute, the whole
    // record across the plot laid out by Init) and a repaint; false when
    // nothing was computed.
    bool Compute(int channel, const float* left, const float* right, int n, int fs, int leftAdvance = 0);

    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    void Draw(wxDC& dc, const wxRect& area) override;
    // The copy's footer carries the copy time only.
    const char* FooterDateOnlyFormat() const override { return "%Y-%m-%d  %H:%M:%S"; }

    // File > Export ASCII: asks for the path ("xcorr.txt"); false when nothing was written.
    bool ExportAscii();
    // The dialog's spins (delta −1 upper arrow, 1 lower) and buttons (0):
    // gain 1312 / 1083 / 1084, zoom 1085 / 1087 / 1088, scroll 1086.
    void OnControl(int id, int delta);
    // The band of the read-outs at the bottom, from the last layout.
    const wxRect& ReadoutBand() const { return readout_; }

    CrCorrModel model;

private:
    void OnKey(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);

    TracePointer pointer_;
    CPlotMapper mapper_;
    wxRect readout_;
};
