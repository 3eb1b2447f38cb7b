/*
 * Connects the shared overlay list dialog to a directivity view. The base class runs the list, and
 * the overrides here pass adding, replacing, repainting and the colours on to the view, so a new
 * curve comes from the band selected there. The view is held by reference and must outlive the
 * dialog.
 */
#include "decay/ui/polar_ovr_mng_dlg.h"

#include "decay/ui/directivity_view.h"
#include "platform/modeless.h"

namespace {

OverlayManagerLayout PolarLayout() {
    OverlayManagerLayout l;
    l.templateId = CPolarOvrMng::kTemplateId;
    l.title = "Polar Overlay Manager";
    l.columnTitle = "Frequency (Hz)";
    l.cursorAddsInMenu = false;
    l.modeless = true;
    l.okText = "Update";
    l.complementAddedRowText = true;
    return l;
}

}  // namespace

CPolarOvrMng::CPolarOvrMng(ModelessDialogTracker* tracker, CDirectivityView& view, wxWindow* parent)
    : COverlayMngDlg(parent, PolarLayout(), overlays), ModelessDialogHelper(tracker, this), view_(view) {
    FillList();
    // The directivity window is modal: the manager takes input beside it.
    plat::ExemptFromModalGrab(this);
    // Cancel, Esc and the close box destroy the window (the toolkit deletes the object).
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // Other keys must be skipped on, or the controls of the dialog would get no typing.
        if (e.GetKeyCode() == WXK_ESCAPE) Destroy();
        else e.Skip();
    });
}

void CPolarOvrMng::RepaintGraph() {
    // A view without a native window has nothing to repaint.
    if (view_.GetHandle()) view_.Redraw();
}

const GraphColors& CPolarOvrMng::Palette() const { return view_.Colors(); }

bool CPolarOvrMng::AddOverlay(int) {
    view_.AddPolarOverlay();
    return true;
}

bool CPolarOvrMng::ReplaceOverlay(int index) { return view_.ReplacePolarOverlay(index) != 0; }
