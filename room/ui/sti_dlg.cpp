/*
 * Builds the STI and RASTI report dialogs and opens them modally for a view. RunStiReport picks
 * the dialog class from the command; the shared base builds the controls and calls the compute
 * function its subclass handed over. That function reads the parameters and samples from the
 * view's document when the dialog initialises, so nothing is calculated during construction.
 */
#include "room/ui/sti_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "res/sorv/sorv_ids.h"
#include "res/sorv/sorv_resources.h"
#include "room/ui/room_register.h"
#include "room/sti.h"
#include "shell/pir_view.h"
#include "platform/text_copy.h"
#include "shell/vam_doc.h"

namespace {

// The reports use CR LF line ends; the text control shows plain LF.
wxString ForDisplay(const std::string& text) {
    wxString s = wxString::FromUTF8(text);
    s.Replace(wxS("\r\n"), wxS("\n"));
    return s;
}

// Gives an empty string when the view has no document or one of another type. The report gets a
// bare pointer without a length, so params must describe the same response.
std::string DocumentReport(const CPirView& view, std::string (*report)(const PirParams&, const float*)) {
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    return doc ? report(doc->params, doc->impulseResponse.data()) : std::string();
}

}  // namespace

CSpeechReportDlg::CSpeechReportDlg(CPirView& view, const wxString& title, int textId,
                                   std::function<std::string(const CPirView&)> compute)
    : wxDialog(view.Canvas(), wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      view_(view), compute_(std::move(compute)) {
    SetIcon(SorvProgramIcon());
    auto* top = new wxBoxSizer(wxVERTICAL);
    text_ = new wxTextCtrl(this, textId, wxEmptyString, wxDefaultPosition, wxSize(600, 420),
                           wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
    text_->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).FaceName(wxS("Courier New"))));
    top->Add(text_, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kCopy, wxS("Copy")), 0, wxRIGHT, 8);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);
    // ShowModal sends this event, so the calculation starts with the dialog and not in the
    // constructor.
    Bind(wxEVT_INIT_DIALOG, &CSpeechReportDlg::OnInit, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyInfoText(text_); }, kCopy);
}

std::string CSpeechReportDlg::Report() const { return compute_(view_); }

void CSpeechReportDlg::OnInit(wxInitDialogEvent& event) {
    event.Skip();
    text_->ChangeValue(wxS("STI calculation"));
    // Paints the waiting text now: the calculation below blocks the event loop, and a normal
    // repaint would come only after it.
    text_->Update();
    wxBusyCursor busy;
    text_->ChangeValue(ForDisplay(Report()));
}

CStiDlg::CStiDlg(CPirView& view)
    : CSpeechReportDlg(view, wxS("Speech Transmission Index"), kText,
                       [](const CPirView& v) { return DocumentReport(v, StiReportText); }) {}

CRastiDlg::CRastiDlg(CPirView& view)
    : CSpeechReportDlg(view, wxS("RASTI"), kText, [](const CPirView& v) { return DocumentReport(v, RastiReportText); }) {}

// Any command other than kRasti opens the STI report.
bool RunStiReport(CPirView& view, int command) {
    if (!ImpulseResponseDocument(view)) return false;
    if (command == sorv_id::kRasti) {
        CRastiDlg dlg(view);
        dlg.ShowModal();
    } else {
        CStiDlg dlg(view);
        dlg.ShowModal();
    }
    return true;
}
