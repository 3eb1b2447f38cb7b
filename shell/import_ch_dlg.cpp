/*
 * Asks which channel of a stereo WAV file to import, passing the choice between a two-entry combo
 * and m_channel.
 */
#include "shell/import_ch_dlg.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/stattext.h>

CImportChDlg::CImportChDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxS("Import .wav channel")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, wxS("Choose left or right channel to import")), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    combo_ = new wxChoice(this, kIdImportChCombo);
    // The entry order is the channel code: position 0 is left, 1 is right.
    combo_->Append(wxS("Left"));
    combo_->Append(wxS("Right"));
    top->Add(combo_, 0, wxALL | wxEXPAND, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(top);
}

bool CImportChDlg::TransferDataToWindow() {
    combo_->SetSelection(m_channel == 1 ? 1 : 0);
    return true;
}

bool CImportChDlg::TransferDataFromWindow() {
    // Without a selection the combo gives -1, which max turns into 0, left.
    m_channel = std::max(combo_->GetSelection(), 0);
    return true;
}
