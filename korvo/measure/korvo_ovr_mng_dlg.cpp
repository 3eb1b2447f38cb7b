/*
 * Runs the overlay manager on a document's own overlay list and ties the measuring windows to the
 * view's commands. The dialog passes Add and Replace to the document, repainting to the view and
 * the colour choice to a Korvo dialog. KorvoMeasureRegisterWindows must have run before the view
 * can open these windows by command id.
 */
#include "korvo/measure/korvo_ovr_mng_dlg.h"

#include "korvo/core/korvo_dialogs.h"
#include "korvo/core/korvo_doc.h"
#include "korvo/core/korvo_view.h"
#include "korvo/measure/dist_freq_dlg.h"
#include "korvo/measure/dist_vstep_dlg.h"
#include "korvo/measure/displace_dlg.h"
#include "korvo/measure/linearity_dlg.h"
#include "res/korvo/korvo_ids.h"

namespace korvo {

// Slot i takes word kOverlay1 + i, so slot 2 reads kOverlay1 + 2; the overlay words must stay
// consecutive. Any nonzero multi-colour word becomes 1.
GraphColors KorvoOverlayPalette(const KorvoColors& c) {
    GraphColors palette{};
    for (int i = 0; i < kOverlayColorCount; ++i)
        palette.overlay[std::size_t(i)] = c.words[std::size_t(KorvoColors::kOverlay1 + i)];
    palette.distinctOverlayColors = c.words[KorvoColors::kMultiColor] != 0 ? 1 : 0;
    return palette;
}

// Static because the constructor calls it for a base's argument, before the dialog itself exists.
OverlayManagerLayout CFrOvrMngDlg::KorvoLayout() {
    OverlayManagerLayout l;
    l.templateId = kTemplateId;
    l.title = "Overlay manager";
    l.columnTitle = "Magnitude response";
    l.list = kList;
    l.add = kAdd;
    l.replace = kReplace;
    l.deleteSelection = kDeleteSelection;
    l.deleteAll = kDeleteAll;
    l.color = kColor;
    l.checkAll = kCheckAll;
    l.texts = KorvoOverlayManagerTexts();
    l.addButton = "&Add overlay";
    l.colorButton = "&Change color";
    l.menuReplace = "Replace selected overlay";
    l.menuDeleteSelection = "Delete selected overlay";
    l.cursorAddsInMenu = false;
    return l;
}

CFrOvrMngDlg::CFrOvrMngDlg(CKorvoView& view)
    : KorvoOverlayListHolder(view.Doc()->model.overlays),
      COverlayMngDlg(view.Canvas(), KorvoLayout(), overlays),
      view_(view),
      doc_(*view.Doc()) {
    // The list's colours are the scheme the view draws with.
    palette_ = KorvoOverlayPalette(view.Colors());
    // Filled here and not in the base, where a virtual Palette() call would not reach this class;
    // palette_ is zeroed until the line above.
    FillList();
}

void CFrOvrMngDlg::RepaintGraph() { view_.Repaint(); }

bool CFrOvrMngDlg::AddOverlay(int) { return doc_.SetAsOverlay(); }

bool CFrOvrMngDlg::ReplaceOverlay(int index) { return doc_.ReplaceOverlay(index); }

// The index picked, or -1 when the dialog is left by anything but OK.
int CFrOvrMngDlg::ChooseOverlayColor(int index) {
    auto dlg = KorvoMakeOvrClrDlg(index, view_.Colors(), this);
    return dlg->ShowModal() == wxID_OK ? dlg->GetIndex() : -1;
}

}  // namespace korvo

void KorvoRunOverlayManager(CKorvoView& view) {
    // The constructor dereferences Doc() in its initialisers, so a view without a document has to
    // be turned away first.
    if (!view.Doc() || !view.Canvas()) return;
    korvo::CFrOvrMngDlg dlg(view);
    dlg.ShowModal();
}

void KorvoMeasureRegisterWindows() {
    KorvoRegisterViewWindow(korvo_id::kManageOverlays, [](CKorvoView& view, int) { KorvoRunOverlayManager(view); });
    KorvoRegisterViewWindow(korvo_id::kPercentageDistortion,
                            [](CKorvoView& view, int) { KorvoRunPercentageDistortion(view); });
    // This window and the next two get the frame around the canvas as parent, not the view, so
    // they don't work on its document.
    KorvoRegisterViewWindow(korvo_id::kLinearity,
                            [](CKorvoView& view, int) { KorvoRunLinearity(wxGetTopLevelParent(view.Canvas())); });
    KorvoRegisterViewWindow(korvo_id::kDistortionVsAmplitude, [](CKorvoView& view, int) {
        KorvoRunDistortionVStep(wxGetTopLevelParent(view.Canvas()));
    });
    KorvoRegisterViewWindow(korvo_id::kDisplacement,
                            [](CKorvoView& view, int) { KorvoRunDisplacement(wxGetTopLevelParent(view.Canvas())); });
}
