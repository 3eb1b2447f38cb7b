/*
 * Shows the cross-correlation of the two input blocks in a modal window and returns the delay the
 * user accepts. The constructor builds the menus and controls, OnInitDialog computes the graph and
 * fills the delay edit, and OnAccept copies the estimate into the members that RunCrossCorrelation
 * reads after the window closes.
 */
#include "shell/cr_corr_dlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "platform/ui.h"
#include "res/sorv/sorv_resources.h"
#include "shell/trace/acq_view.h"

CDlgCrossCorr::CDlgCrossCorr(wxWindow* parent, const AcqInfo& acq)
    : GraphDialog(crcorr::kTemplate, parent, wxS("Input Channels Cross-correlation"), wxSize(680, 440)), acq_(acq) {
    using namespace crcorr;
    auto* file = new wxMenu;
    file->Append(kExportAscii, wxS("&Export ASCII"));
    AddMenuButton(wxS("&File"), file, wxPoint(0, 0), wxSize(50, 24));
    auto* edit = new wxMenu;
    edit->Append(graphcmd::kCopy, wxS("&Copy\tCtrl+C"));
    edit->AppendCheckItem(graphcmd::kBlackWhite, wxS("&B/W background color\tCtrl+B "));
    AddMenuButton(wxS("&Edit"), edit, wxPoint(52, 0), wxSize(50, 24));

    // Only marks the graph's place; SetGraph below is given its id to put the graph there.
    new wxWindow(this, kPlaceholder, wxPoint(0, 26), wxSize(560, 414));
    const int x = 566, column = 680 - 566 - 6;
    new wxButton(this, kAccept, wxS("Accept"), wxPoint(x, 4), wxSize(column, -1));
    auto* label = new wxStaticText(this, wxID_ANY, wxS("Delay(ms)"), wxPoint(x, 40), wxSize(column, 18));
    new wxTextCtrl(this, kDelayEdit, wxS(""), wxPoint(x, 60), wxSize(column, -1));
    AddTraceControls(*this, x, 96, column, [this](int id, int delta) {
        if (HasGraph()) graph.OnControl(id, delta);
    }, false);
    new wxButton(this, wxID_OK, wxS("OK"), wxPoint(x, 404), wxSize(column, -1));

    AddControl(kPlaceholder, 12);
    for (int id : {kAccept, kDelayEdit}) AddControl(id, 1);
    // OK stays below the trace controls, which move down as well.
    AddControl(wxID_OK, 3);
    AddControl(label->GetId(), 1);
    SetGraph(&graph, kPlaceholder);

    Bind(wxEVT_BUTTON, &CDlgCrossCorr::OnAccept, this, kAccept);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { if (HasGraph()) graph.ExportAscii(); }, kExportAscii);
}

bool CDlgCrossCorr::OnInitDialog() {
    GraphDialog::OnInitDialog();
    if (!HasGraph()) return true;
    SetIcon(SorvProgramIcon());
    if (graph.IsBlackWhite()) graph.SetBlackWhite();
    else graph.SetColor();
    // The blocks were recorded with the delay then in force: the estimate adds it.
    computed = graph.Compute(acq_.inputChannel, SorvInputBlockLeftGet(), SorvInputBlockRightGet(),
                             acq_.blockLength, acq_.sampleRate, AudioRecBlockDelay());
    // After a failed computation the edit stays blank. ChangeValue is used because, unlike
    // SetValue, it sends no text event.
    if (computed)
        if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(crcorr::kDelayEdit)))
            edit->ChangeValue(wxString::FromUTF8(graph.model.DelayEditText()));
    graph.SetFocus();
    return true;
}

// The window closes in every case. An estimate of 1.25 ms or exactly 0 is accepted; -0.5 ms brings
// the warning and leaves `accepted` at 0, and so does a failed computation, without a message.
void CDlgCrossCorr::OnAccept(wxCommandEvent&) {
    // The estimate is taken even from a low correlation; the edit's text is not read.
    accepted = 0;
    if (computed) {
        if (graph.model.delayMs >= 0.0f) {
            accepted = 1;
            acceptedDelayMs = graph.model.delayMs;
        } else {
            plat::MessageBox("Warning: Delay negative!\r\nExchange channels!", wxOK | wxICON_EXCLAMATION, this);
        }
    }
    EndModal(wxID_OK);
}

std::optional<float> RunCrossCorrelation(wxWindow* parent, const AcqInfo& acq) {
    CDlgCrossCorr dlg(parent, acq);
    dlg.ShowModal();
    // The result of ShowModal tells nothing here, because Accept ends with wxID_OK whether or not
    // a delay was taken; `accepted` decides.
    if (!dlg.accepted) return std::nullopt;
    return dlg.acceptedDelayMs;
}
