/*
 * Ties the general overlay manager to the parameter graph: Add and Replace go to the graph's
 * model, whose zero result means failure, and repainting waits for an existing window.
 */
#include "room/ui/ac_par_ovr_mng_dlg.h"

#include "room/ui/ac_par_view.h"

CAcParOvrMngDlg::CAcParOvrMngDlg(wxWindow* parent, CAcParamsView& graph)
    : COverlayMngDlg(parent, ParameterOverlaysLayout(), overlays), graph_(graph) {
    FillList();
}

void CAcParOvrMngDlg::RepaintGraph() {
    if (graph_.GetHandle()) graph_.Redraw();
}

const GraphColors& CAcParOvrMngDlg::Palette() const { return graph_.Colors(); }

bool CAcParOvrMngDlg::AddOverlay(int) { return graph_.model.AddOverlay() != 0; }

bool CAcParOvrMngDlg::ReplaceOverlay(int index) { return graph_.model.ReplaceOverlay(index) != 0; }
