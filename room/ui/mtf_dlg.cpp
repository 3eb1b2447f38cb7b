/*
 * Opens the modal window and feeds it the impulse response of the view's document. RunMtfWindow
 * finds the document and reports a signal problem before the dialog is constructed; OnInitDialog
 * then hands the samples to the graph. After that the Band menu changes the graph through SetBand.
 */
#include "room/ui/mtf_dlg.h"

#include <wx/menu.h>

#include "res/sorv/sorv_resources.h"
#include "room/ui/room_register.h"
#include "shell/pir_view.h"
#include "shell/vam_doc.h"

CMtfDlg::CMtfDlg(CPirView& view)
    : GraphDialog(kTemplateId, view.Canvas(), wxS("Modulation Transfer Function"), wxSize(560, 380), wxSize(400, 270)),
      pirView_(view) {
    SetIcon(SorvProgramIcon());
    auto* edit = new wxMenu;
    edit->Append(graphcmd::kCopy, wxS("&Copy\tCtrl+C"));
    edit->AppendCheckItem(graphcmd::kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    AddMenuButton(wxS("Edit"), edit, wxPoint(0, 0), wxSize(50, 24));
    auto* band = new wxMenu;
    // The order must match MtfModel::kBands, since one index picks the label, the command id and
    // the centre frequency.
    const char* names[7] = {"&125 Hz", "250Hz", "&500Hz", "1000Hz", "2000Hz", "4000Hz", "8000Hz"};
    for (int k = 0; k < 7; ++k) {
        band->Append(BandId(k), wxString::FromUTF8(names[k]));
        // Captured by value, because the handler runs long after this loop has ended.
        const float centre = MtfModel::kBands[k];
        Bind(wxEVT_MENU, [this, centre](wxCommandEvent&) {
            if (HasGraph()) graph.SetBand(centre);
        }, BandId(k));
    }
    AddMenuButton(wxS("Band"), band, wxPoint(52, 0), wxSize(50, 24));

    // The window must exist under this id before AddControl and SetGraph refer to it.
    new wxWindow(this, kGraph, wxPoint(2, 28), wxSize(556, 350));
    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    SetGraph(&graph, kGraph);
}

bool CMtfDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    // Another kind of document gives null, and the window then opens without data or a file name
    // in its title.
    const auto* doc = dynamic_cast<const CVamDoc*>(pirView_.GetDocument());
    if (HasGraph() && doc) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        graph.SetData(doc->params, doc->impulseResponse.data());
        const std::string title = doc->GetTitle().utf8_string();
        graph.SetSourceFileName(title);
        SetTitle(wxString::FromUTF8("Modulation Transfer Function (" + title + ")"));
        graph.SetFocus();
    }
    return true;
}

bool RunMtfWindow(CPirView& view, int) {
    const CVamDoc* doc = ImpulseResponseDocument(view);
    // False tells the caller that no window was shown.
    if (!doc) return false;
    // A record the graph cannot analyse gives no curve: why is said once, before the window opens.
    SaySignalProblem(MtfSignalProblem(MtfSourceOf(doc->params, doc->impulseResponse.data(), false)), view.Canvas());
    CMtfDlg dlg(view);
    dlg.ShowModal();
    return true;
}
