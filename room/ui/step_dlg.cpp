/*
 * Shows the step response of a document's impulse response in a modal window. RunStepWindow checks
 * the document first, the constructor lays out menus, graph and trace controls, and OnInitDialog
 * then hands the document's samples to the graph. Clicks on the trace controls go to the graph's
 * OnControl, while both export commands end in one shared helper that writes from the graph's
 * model.
 */
#include "room/ui/step_dlg.h"

#include <wx/menu.h>

#include "platform/message_box.h"
#include "res/sorv/sorv_resources.h"
#include "room/ui/room_register.h"
#include "shell/trace/acq_view.h"
#include "shell/pir_view.h"
#include "shell/ui/file_chooser.h"
#include "shell/vam_doc.h"

CStepViewDlg::CStepViewDlg(CPirView& view)
    : GraphDialog(kTemplateId, view.Canvas(), wxS("Step Response"), wxSize(680, 440)), pirView_(view) {
    SetIcon(SorvProgramIcon());
    auto* exports = new wxMenu;
    exports->Append(kExportText, wxS("&ASCII file"));
    exports->Append(kExportCsv, wxS("&CSV file"));
    auto* file = new wxMenu;
    file->AppendSubMenu(exports, wxS("Export..."));
    AddMenuButton(wxS("File"), file, wxPoint(0, 0), wxSize(50, 24));
    auto* edit = new wxMenu;
    edit->Append(graphcmd::kCopy, wxS("&Copy\tCtrl+C"));
    edit->AppendCheckItem(graphcmd::kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    AddMenuButton(wxS("Edit"), edit, wxPoint(52, 0), wxSize(50, 24));

    // A plain child window reserves the graph's place; it has to exist before AddControl and
    // SetGraph refer to it by kGraph.
    new wxWindow(this, kGraph, wxPoint(0, 26), wxSize(560, 414));
    // The column starts 6 pixels right of the 560 wide graph and is 680 - 566 - 6 = 108 wide,
    // which leaves a 6 pixel margin.
    AddTraceControls(*this, 566, 30, 680 - 566 - 6, [this](int id, int delta) {
        if (HasGraph()) graph.OnControl(id, delta);
    });
    AddControl(kGraph, kAnchorStretchWidth | kAnchorStretchHeight);
    SetGraph(&graph, kGraph);

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExportText(); }, kExportText);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ExportCsv(); }, kExportCsv);
}

CStepViewDlg::~CStepViewDlg() { graph.model.StoreZoom(); }

bool CStepViewDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    const auto* doc = dynamic_cast<const CVamDoc*>(pirView_.GetDocument());
    // The cast gives null for another kind of document, and the window then opens without data.
    if (HasGraph() && doc) {
        if (graph.IsBlackWhite()) graph.SetBlackWhite();
        else graph.SetColor();
        const std::string title = doc->GetTitle().utf8_string();
        graph.SetSourceFileName(title);
        SetTitle(wxString::FromUTF8("Step response (" + title + ")"));
        graph.SetData(doc->params, doc->impulseResponse.data());
        graph.SetFocus();
    }
    return true;
}

namespace {

bool Export(CStepViewDlg& dlg, bool csv) {
    FileChoice choice;
    choice.save = true;
    choice.defaultExt = csv ? "csv" : "txt";
    choice.filterName = csv ? "CSV Files (*.csv)" : "Txt Files (*.txt)";
    choice.filterPattern = csv ? "*.csv" : "*.txt";
    choice.proposedName = csv ? "stepresp.csv" : "stepresp.txt";
    const auto path = ChooseFile(choice, &dlg);
    // A cancelled chooser returns false silently; only a failed write shows the message.
    if (!path) return false;
    const StepModel& m = dlg.graph.model;
    if (!(csv ? m.ExportCsv(*path) : m.ExportText(*path))) {
        plat::MessageBox("Cant create file", wxOK | wxICON_EXCLAMATION, &dlg);
        return false;
    }
    return true;
}

}  // namespace

bool CStepViewDlg::ExportText() { return Export(*this, false); }
bool CStepViewDlg::ExportCsv() { return Export(*this, true); }

bool RunStepWindow(CPirView& view, int) {
    // Checked before the dialog is built, so without an impulse response no window appears.
    if (!ImpulseResponseDocument(view)) return false;
    CStepViewDlg dlg(view);
    // Blocks until the window closes, so the dialog can live on the stack and refer to the view.
    dlg.ShowModal();
    return true;
}
