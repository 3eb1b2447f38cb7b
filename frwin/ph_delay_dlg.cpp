/*
 * Edits one number, a delay in milliseconds, held in values between the edit control and the
 * parameter record. The constructor loads values from the record, and the text reaches the edit
 * through TransferDataToWindow, which wxDialog calls when it initialises. Spin, Update and OK each
 * carry the number from the edit through values to the record.
 */
#include "frwin/ph_delay_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"

CDlgPhDelay::CDlgPhDelay(wxWindow* parent, wxWindow* graph, PirAnalysisParams* params)
    : wxDialog(parent, kTemplateId, wxS("Delay for phase estimation")),
      graph_(graph),
      params_(params ? params : SorvPirAnalysisParamsGet()) {
    // params_ is already set by the initialiser list, to the shared record when the caller passed
    // null.
    values = PhDelayFromParams(*params_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, wxS("Enter delay for phase estimation (ms)")), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    edit_ = new wxTextCtrl(this, kDelayEdit, wxS(""), wxDefaultPosition, wxSize(120, -1));
    row->Add(edit_, 1, wxALIGN_CENTER_VERTICAL);
    auto* spin = new wxSpinButton(this, kDelaySpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    spin->SetRange(-1000000, 1000000);  // the handler does the stepping and the limits
    spin->SetValue(0);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxButton(this, kUpdate, wxS("Update")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    top->Add(row, 0, wxEXPAND | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);

    Bind(wxEVT_SPIN_UP, &CDlgPhDelay::OnSpin, this, kDelaySpin);
    Bind(wxEVT_SPIN_DOWN, &CDlgPhDelay::OnSpin, this, kDelaySpin);
    Bind(wxEVT_BUTTON, &CDlgPhDelay::OnUpdate, this, kUpdate);
    Bind(wxEVT_BUTTON, &CDlgPhDelay::OnOk, this, wxID_OK);
}

bool CDlgPhDelay::TransferDataToWindow() {
    // ChangeValue, unlike SetValue, sends no text event.
    edit_->ChangeValue(wxString::FromUTF8(PhDelayText(values)));
    return true;
}

bool CDlgPhDelay::TransferDataFromWindow() {
    // Reads into a copy, so values keeps the last good delay when the edit is refused.
    float ms = values.delayMs;
    if (!DlgReadFloat(edit_, -kPhDelayLimitMs, kPhDelayLimitMs, ms)) return false;
    values.delayMs = ms;
    return true;
}

void CDlgPhDelay::Store() {
    PhDelayStore(values, *params_);
    if (graph_) graph_->Refresh();
}

void CDlgPhDelay::OnSpin(wxSpinEvent& event) {
    // Steps from what the edit holds when it is a valid delay, else from the last value.
    PhDelayRead(edit_->GetValue().utf8_string(), values);
    // With 2.5 in the edit, a step up gives about 2.51 in values, which then goes to the edit and
    // the record.
    PhDelaySpin(values, event.GetEventType() == wxEVT_SPIN_UP);
    TransferDataToWindow();
    Store();
    event.Veto();  // the button keeps no value of its own
}

void CDlgPhDelay::OnUpdate(wxCommandEvent&) {
    if (TransferDataFromWindow()) Store();
}

void CDlgPhDelay::OnOk(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    // Writes the record directly instead of through Store, so OK does not refresh the graph from
    // here.
    PhDelayStore(values, *params_);
    EndModal(wxID_OK);
}
