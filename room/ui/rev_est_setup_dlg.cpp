/*
 * Edits a copy of the estimation settings in a small dialog and writes the copy back only when the
 * dialog is accepted, so cancelling needs no undo.
 */
#include "room/ui/rev_est_setup_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "shell/ui/dialog_range.h"

// Without a settings pointer, both the starting values and the write-back use the record from
// SorvAcEstParamsGet. A caller's own record must outlive the dialog, because only its address is
// kept.
CRevAutoEstSetup::CRevAutoEstSetup(wxWindow* parent, AcEstParams* settings)
    : wxDialog(parent, kTemplateId, wxS("Acoustical Parameters Estimation Setup")),
      values(settings ? *settings : *SorvAcEstParamsGet()),
      settings_(settings ? settings : SorvAcEstParamsGet()) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* range = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Range of frequency bands"));
    extended_ = new wxCheckBox(range->GetStaticBox(), kExtendedRange, wxS("Extended range\n63Hz-8kHz"));
    extended_->SetValue(values.extendedRange != 0);
    range->Add(extended_, 0, wxALL, 6);
    top->Add(range, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    auto* method = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Noise removal method"));
    method_ = new wxChoice(method->GetStaticBox(), kMethod);
    method_->Append(wxS("Truncation (ISO3382)"));
    method_->Append(wxS("Subtraction"));
    DlgSelect(method_, values.method);
    method->Add(method_, 0, wxEXPAND | wxALL, 6);
    top->Add(method, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
}

// wxWidgets calls this when OK is pressed; returning true lets the dialog close.
bool CRevAutoEstSetup::TransferDataFromWindow() {
    values.extendedRange = extended_->GetValue() ? 1 : 0;
    const int sel = method_->GetSelection();
    // With no row selected the former method is kept, so -1 never reaches the settings.
    values.method = sel == wxNOT_FOUND ? values.method : sel;
    *settings_ = values;
    return true;
}
