#include "korvo/measure/linearity_overlay.h"

#include "korvo/core/korvo_dialogs.h"
#include "korvo/measure/korvo_ovr_mng_dlg.h"

OverlayManagerLayout CLinearityOverlay::LinearityLayout() {
    OverlayManagerLayout l;
    l.templateId = kTemplateId;
    l.title = "Linearity Overlay";
    l.columnTitle = "File";
    l.list = kList;
    l.add = kAdd;
    l.replace = kReplace;
    l.deleteSelection = kDeleteSelection;
    l.deleteAll = kDeleteAll;
    l.color = kColor;
    l.checkAll = kCheckAll;
    l.cursorAddsInMenu = false;
    return l;
}

CLinearityOverlay::CLinearityOverlay(CLinearityView& graph)
    : LinearityOverlayListHolder(graph.Curves()), COverlayMngDlg(&graph, LinearityLayout(), overlays), graph_(graph) {
    palette_ = korvo::KorvoOverlayPalette(graph.Scheme());
    FillList();
}

int CLinearityOverlay::ChooseOverlayColor(int index) {
    auto dlg = KorvoMakeOvrClrDlg(index, graph_.Scheme(), this);
    return dlg->ShowModal() == wxID_OK ? dlg->GetIndex() : -1;
}
