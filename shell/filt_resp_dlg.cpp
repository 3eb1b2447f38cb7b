/*
 * Edits the target filter's type, prototype, crossover frequencies, Q and level on a working copy,
 * and stores them in the parameter record only on an accepted OK. The constructor builds the
 * controls, binds the events and replays the stored type through SelectType. On OK the fields are
 * read with range checks, then FiltRespCheck judges the combination, and only then is the record
 * written. Cancel therefore leaves the record as it was.
 */
#include "shell/filt_resp_dlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/message_box.h"
#include "shell/core/target_fr_curve.h"
#include "shell/ui/dialog_range.h"

namespace {
// The position in this table is the stored type number: 0 low-pass, 1 high-pass, 2 band-pass, 3
// both. The check box texts must keep the same order.
constexpr int kTypeIds[4] = {CFiltRespDlg::kLowPass, CFiltRespDlg::kHighPass, CFiltRespDlg::kBandPass,
                             CFiltRespDlg::kHighLowPass};
}

// With a null pointer the dialog edits the shared record. The record is held by pointer, so it
// must outlive the dialog.
CFiltRespDlg::CFiltRespDlg(wxWindow* parent, FiltRespParams* params)
    : wxDialog(parent, kTemplateId, wxS("Target Filter Response")),
      params_(params ? params : SorvFiltRespParamsGet()) {
    values = FiltRespFromParams(*params_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Builds one row of label, edit field and optional unit, and returns the field so that the
    // caller can keep it.
    auto edit = [this](wxSizer* into, int id, const char* label, const char* unit) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // The labels' column 190 wide, or as wide as a longer label needs.
        auto* text = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label));
        text->SetMinSize(wxSize(std::max(190, text->GetBestSize().x), -1));
        row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        auto* e = new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(90, -1));
        row->Add(e, 0);
        if (*unit) row->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(unit)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        into->Add(row, 0, wxALL, 3);
        return e;
    };
    auto* types = new wxBoxSizer(wxHORIZONTAL);
    const char* typeTexts[4] = {"Low - pass", "High - pass", "Band - pass", "High+Low - pass"};
    for (int t = 0; t < 4; ++t) {
        types_[t] = new wxCheckBox(this, kTypeIds[t], wxString::FromUTF8(typeTexts[t]));
        types->Add(types_[t], 0, wxRIGHT, 8);
    }
    top->Add(types, 0, wxALL, 8);
    kinds_ = new wxListBox(this, kKindList, wxDefaultPosition, wxSize(-1, 150));
    // Appended in table order, so the list's selection index is the prototype kind itself.
    for (const char* name : kTargetPrototypeNames) kinds_->Append(wxString::FromUTF8(name));
    top->Add(kinds_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* freq = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Crossover frequencies"));
    lower_ = edit(freq, kLower, "Lower:", "[Hz]");
    upper_ = edit(freq, kUpper, "Upper:", "[Hz]");
    top->Add(freq, 0, wxEXPAND | wxALL, 8);
    q_ = edit(top, kQ, "Q-factor", "");
    level_ = edit(top, kLevel, "Reference passband sensitivity:", "[dB]");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    // The type index is captured by value, since the loop variable is gone by the time a box is
    // clicked.
    for (int t = 0; t < 4; ++t) Bind(wxEVT_CHECKBOX, [this, t](wxCommandEvent&) { SelectType(t); }, kTypeIds[t]);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { values.kind = e.GetSelection(); }, kKindList);
    for (int id : {int(kLower), int(kUpper)}) Bind(wxEVT_TEXT, [this](wxCommandEvent&) { kinds_->Enable(); }, id);
    Bind(wxEVT_BUTTON, &CFiltRespDlg::OnOk, this, wxID_OK);

    // Opening: the stored type as if its box had been clicked, the stored kind.
    kinds_->Disable();
    // With neither frequency above zero there is no stored filter to show: no type is ticked and
    // no prototype is selected.
    if (values.lowerHz > 0.0f || values.upperHz > 0.0f) {
        if (values.type < 0 || values.type > 3) {
            plat::MessageBox("Error: filter kind!", plat::kBoxOk | plat::kBoxIconWarning, this);
        } else {
            SelectType(values.type);
            kinds_->Enable();
            // A stored kind outside the table leaves the list without a selection.
            if (values.kind >= 0 && values.kind < kTargetPrototypeCount) kinds_->SetSelection(values.kind);
        }
    }
    TransferDataToWindow();
}

// Makes the four check boxes act like radio buttons. Setting the values from code sends no check
// box event, so this does not call itself again, and a click on the ticked box ticks it anew.
void CFiltRespDlg::SelectType(int type) {
    if (type < 0 || type > 3) return;
    values.type = type;
    for (int t = 0; t < 4; ++t) types_[t]->SetValue(t == type);
    // A high-pass (1) has no upper crossover and a low-pass (0) no lower one; types 2 and 3 keep
    // both fields enabled.
    upper_->Enable(type != 1);
    lower_->Enable(type != 0);
}

bool CFiltRespDlg::TransferDataToWindow() {
    DlgShowFloat(level_, values.levelDb);
    DlgShowFloat(lower_, values.lowerHz);
    DlgShowFloat(upper_, values.upperHz);
    DlgShowFloat(q_, values.q);
    return true;
}

// Reads into a copy and takes it over only when all four fields pass, so a failed read leaves the
// working values untouched. The field disabled by the type is read and range-checked too.
bool CFiltRespDlg::TransferDataFromWindow() {
    FiltRespValues v = values;
    if (!DlgReadFloat(level_, -kFiltRespLevelLimit, kFiltRespLevelLimit, v.levelDb) ||
        !DlgReadFloat(lower_, kFiltRespFreqMin, kFiltRespFreqMax, v.lowerHz) ||
        !DlgReadFloat(upper_, kFiltRespFreqMin, kFiltRespFreqMax, v.upperHz) ||
        !DlgReadFloat(q_, kFiltRespQMin, kFiltRespQMax, v.q))
        return false;
    // Without a selection the kind already held is kept, so wxNOT_FOUND never gets into the
    // values.
    if (kinds_->GetSelection() != wxNOT_FOUND) v.kind = kinds_->GetSelection();
    values = v;
    return true;
}

void CFiltRespDlg::OnOk(wxCommandEvent&) {
    // Both refusals return without EndModal, so the dialog stays open for a correction. After the
    // second one the working values already hold the refused input, but the record does not.
    if (!TransferDataFromWindow()) return;
    const std::string refusal = FiltRespCheck(values);
    if (!refusal.empty()) {
        plat::MessageBox(refusal, plat::kBoxOk | plat::kBoxIconWarning, this);
        return;
    }
    FiltRespStore(values, *params_);
    EndModal(wxID_OK);
}
