/*
 * Edits the axis ranges and the stepped flag through a working copy, values, which sits between
 * the text fields and the settings. The constructor loads it from the settings, and wxDialog calls
 * TransferDataToWindow when the dialog opens, which is why the fields are created empty. Store
 * runs the other way: fields to values, then to the settings, then to the graph's model, and it
 * stops before writing if an entry is refused.
 */
#include "room/ui/ac_par_setup_dlg.h"

#include <tuple>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/numbers.h"
#include "room/ui/ac_par_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"

namespace {

// ChangeValue, unlike SetValue, sends no text event, so filling a field does not look like typing.
void ShowValue(wxTextCtrl* edit, double value) { edit->ChangeValue(wxString::FromUTF8(plat::FormatGeneral(value, 10))); }

}  // namespace

CAcoParGraphSetup::CAcoParGraphSetup(wxWindow* parent, CAcParamsView& graph)
    : wxDialog(parent, kTemplateId, wxS("Acoustic Parameters Graph Setup")), graph_(graph) {
    values = AcParSetupFromSettings(*SorvAcParGraphParamsGet());
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Builds one axis box with its two fields. The edit pointers come in by reference and the loop
    // assigns through their addresses, so this call is what sets the members that the transfer
    // functions use.
    auto group = [&](const char* title, int rangeId, int minId, wxTextCtrl*& range, wxTextCtrl*& bottom) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, wxString::FromUTF8(title));
        for (auto [id, label, edit] : {std::tuple{rangeId, "Range", &range}, std::tuple{minId, "Bottom", &bottom}}) {
            box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
            *edit = new wxTextCtrl(box->GetStaticBox(), id, wxS(""), wxDefaultPosition, wxSize(80, -1));
            box->Add(*edit, 0, wxALL, 4);
        }
        top->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    };
    group("T60, EDT axis (seconds)", kRangeSec, kMinSec, rangeSec_, minSec_);
    group("Ts axis (miliseconds)", kRangeMs, kMinMs, rangeMs_, minMs_);
    group("C80, C50 axis (dB)", kRangeDb, kMinDb, rangeDb_, minDb_);
    stepped_ = new wxCheckBox(this, kStepped, wxS("Stepped graph"));
    top->Add(stepped_, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kUpdate, wxS("Update")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, kDefault, wxS("Default")), 0, wxRIGHT, 12);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(); }, kUpdate);
    // Default replaces just the working copy and the fields; the settings and the graph keep their
    // state until Update or OK, so Cancel still drops the defaults.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        values = AcParSetupFromSettings(*SorvAcParGraphParamsDefaultsGet());
        TransferDataToWindow();
    }, kDefault);
    // Takes the place of wxDialog's own OK handling, because the event is not skipped: a refused
    // entry leaves the dialog open. Cancel has no handler here and closes by the wxDialog default.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
}

bool CAcoParGraphSetup::TransferDataToWindow() {
    ShowValue(rangeSec_, values.rangeSec);
    ShowValue(minSec_, values.minSec);
    ShowValue(rangeMs_, values.rangeMs);
    ShowValue(minMs_, values.minMs);
    ShowValue(rangeDb_, values.rangeDb);
    ShowValue(minDb_, values.minDb);
    stepped_->SetValue(values.stepped);
    return true;
}

bool CAcoParGraphSetup::TransferDataFromWindow() {
    // Reads into a copy, so a refusal halfway leaves values whole: if the seconds range is
    // accepted and its bottom refused, the new range is dropped with v. The chain stops at the
    // first refused field.
    AcParSetupValues v = values;
    if (!DlgReadDouble(rangeSec_, kAcParRangeSecMin, kAcParRangeSecMax, v.rangeSec) ||
        !DlgReadDouble(minSec_, kAcParMinSecMin, kAcParMinSecMax, v.minSec) ||
        !DlgReadDouble(rangeMs_, kAcParRangeMsMin, kAcParRangeMsMax, v.rangeMs) ||
        !DlgReadDouble(minMs_, kAcParMinMsMin, kAcParMinMsMax, v.minMs) ||
        !DlgReadDouble(rangeDb_, kAcParRangeDbMin, kAcParRangeDbMax, v.rangeDb) ||
        !DlgReadDouble(minDb_, kAcParMinDbMin, kAcParMinDbMax, v.minDb))
        return false;
    v.stepped = stepped_->GetValue();
    values = v;
    return true;
}

bool CAcoParGraphSetup::Store() {
    if (!TransferDataFromWindow()) return false;
    AcParSetupStore(values, *SorvAcParGraphParamsGet());
    AcParSetupApply(values, graph_.model);
    if (graph_.GetHandle()) graph_.Redraw();
    return true;
}
