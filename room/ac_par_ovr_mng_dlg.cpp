/*
 * Fits the general overlay manager to one parameter graph: additions and replacements go to its
 * model, colours and repainting to its view.
 */
#include "room/ac_par_ovr_mng_dlg.h"

#include "room/ac_par_view.h"

namespace {

OverlayManagerLayout AcParLayout() {
    OverlayManagerLayout l;
    l.templateId = CAcParOvrMngDlg::kTemplateId;
    l.title = "Acoustic parameters overlays manager";
    l.columnTitle = "Acoustical Parameters";
    return l;
}

}  // namespace

CAcParOvrMngDlg::CAcParOvrMngDlg(wxWindow* parent, CAcParamsView& graph)
    : COverlayMngDlg(parent, AcParLayout(), overlays), graph_(graph) {
    // Runs here because during the base constructor graph_ and this class's overrides are not yet
    // in place.
    FillList();
}

void CAcParOvrMngDlg::RepaintGraph() {
    if (graph_.GetHandle()) graph_.Redraw();
}

const GraphColors& CAcParOvrMngDlg::Palette() const { return graph_.Colors(); }

// The argument is ignored: the model appends its current set.
bool CAcParOvrMngDlg::AddOverlay(int) { return graph_.model.AddOverlay() != 0; }

bool CAcParOvrMngDlg::ReplaceOverlay(int index) { return graph_.model.ReplaceOverlay(index) != 0; }
