/*
 * Builds the meters' information dialog and hands an edited note back to the meter that opened it.
 * The statistics go in converted to the text control's line ends and are only read or copied from
 * there. The note is loaded from the caller's string and written back by OnOk alone, so closing
 * the dialog in another way leaves the string as it was.
 */
#include "meters/ui/meter_info_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/ui/resizing_dialog.h"

namespace {

// The statistics use CR LF line ends; the text control shows plain LF.
wxString ForDisplay(const std::string& text) {
    wxString s = wxString::FromUTF8(text);
    s.Replace(wxS("\r\n"), wxS("\n"));
    return s;
}

}  // namespace

// note is kept by reference in noteField_, so the caller's string must outlive the dialog.
CMeterInfoDlg::CMeterInfoDlg(wxWindow* parent, const wxString& caption, const std::string& statistics,
                             std::string& note)
    : wxDialog(parent, kDialogId, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      noteField_(note) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    statistics_ = new wxTextCtrl(this, kIdStatistics, wxEmptyString, wxDefaultPosition, wxSize(460, 300),
                                 wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    statistics_->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).FaceName(wxS("Courier New"))));
    statistics_->SetValue(ForDisplay(statistics));
    top->Add(statistics_, 3, wxEXPAND | wxALL, 8);
    top->Add(new wxStaticText(this, wxID_ANY, wxS("User supplied additional information:")), 0, wxLEFT | wxRIGHT, 8);
    note_ = new wxTextCtrl(this, kIdNote, wxEmptyString, wxDefaultPosition, wxSize(460, 90), wxTE_MULTILINE);
    // ChangeValue sends no text event and leaves the control unmodified, so IsModified in OnOk
    // reports only what the user typed.
    if (!note.empty()) note_->ChangeValue(wxString::FromUTF8(note));
    top->Add(note_, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kIdCopy, wxS("Copy")), 0, wxRIGHT, 8);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);
    EscapeClosesDialog(*this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyInfoText(statistics_); }, kIdCopy);
    Bind(wxEVT_BUTTON, &CMeterInfoDlg::OnOk, this, wxID_OK);
}

void CMeterInfoDlg::OnOk(wxCommandEvent&) {
    // An untouched note is not written back, which keeps the stored bytes free of a round trip
    // through the control.
    if (note_->IsModified()) noteField_ = note_->GetValue().utf8_string();
    EndModal(wxID_OK);
}
