/*
 * Edits one burst decay record through a working copy. The constructor loads the record into
 * values, TransferDataToWindow shows them, and on OK TransferDataFromWindow reads the controls
 * back and stores them in the record. wxDialog calls both transfer methods itself, the first when
 * the dialog is initialised and the second when OK is pressed. Until OK succeeds the record is
 * untouched, so Cancel has nothing to undo.
 */
#include "decay/ui/burst_setup_dlg.h"

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "decay/ui/decay_dlg.h"
#include "shell/ui/dialog_range.h"

CBurstSetup::CBurstSetup(wxWindow* parent, BurstDecayParams* record)
    : wxDialog(parent, kTemplateId, wxS("Burst Decay Setup")), record_(record ? record : SorvBurstDecayParamsGet()) {
    values = BurstSetupFromParams(*record_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 12);
    auto edit = [&](int id, const wxString& label) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* e = new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(90, -1));
        grid->Add(e, 0);
        return e;
    };
    range_ = edit(kRange, wxS("dB range (10-70 dB)"));
    low_ = edit(kLow, wxS("Low (Hz)"));
    high_ = edit(kHigh, wxS("High (Hz)"));
    periods_ = edit(kPeriods, wxS("Max. number of periods"));
    points_ = edit(kPoints, wxS("Points per period"));
    top->Add(grid, 0, wxALL, 8);
    useFrComp_ = new wxCheckBox(this, kUseFrComp, wxS("Use FR compensation"));
    top->Add(useFrComp_, 0, wxLEFT | wxRIGHT, 8);
    resolution_ = new wxChoice(this, kResolution);
    // The order of the two entries is the meaning of resolutionIndex: 0 is time, 1 is frequency.
    resolution_->Append(wxS("Prefere time resolution"));
    resolution_->Append(wxS("Prefere frequency resolution"));
    top->Add(resolution_, 0, wxEXPAND | wxALL, 8);
    AddDecaySetupButtons(this, top, kDefault);
    SetSizerAndFit(top);

    // Replaces only values and the controls; the defaults reach the record if the user then
    // presses OK.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        values = BurstSetupFromParams(*SorvBurstDecayParamsDefaultsGet());
        TransferDataToWindow();
    }, kDefault);
}

bool CBurstSetup::TransferDataToWindow() {
    DlgShowFloat(range_, values.dbRange);
    DlgShowFloat(low_, values.low);
    DlgShowFloat(high_, values.high);
    periods_->ChangeValue(wxString::FromUTF8(std::to_string(values.periods)));
    points_->ChangeValue(wxString::FromUTF8(std::to_string(values.pointsPerPeriod)));
    useFrComp_->SetValue(values.useFrComp != 0);
    DlgSelect(resolution_, values.resolutionIndex);
    return true;
}

bool CBurstSetup::TransferDataFromWindow() {
    // Fields are read into a copy, so a failure halfway leaves both values and the record as they
    // were.
    BurstSetupValues v = values;
    // The chain stops at the first field that fails, so the later ones are not read, and returning
    // false keeps the dialog open.
    if (!DlgReadFloat(range_, kBurstSetupRangeMin, kBurstSetupRangeMax, v.dbRange) ||
        !DlgReadFloat(low_, kBurstSetupLowMin, kBurstSetupLowMax, v.low) ||
        !DlgReadFloat(high_, kBurstSetupHighMin, kBurstSetupHighMax, v.high) ||
        !DlgReadInt(periods_, kBurstSetupPeriodsMin, kBurstSetupPeriodsMax, v.periods) ||
        !DlgReadInt(points_, kBurstSetupPointsMin, kBurstSetupPointsMax, v.pointsPerPeriod))
        return false;
    v.useFrComp = useFrComp_->GetValue() ? 1 : 0;
    // Anything but the first entry, including no selection (-1), counts as 1.
    v.resolutionIndex = resolution_->GetSelection() == 0 ? 0 : 1;
    values = v;
    BurstSetupStore(values, *record_);
    return true;
}
