/*
 * Holds the settings of the distortion graph in one struct, `values`, and moves them between the
 * controls, the shared settings record and the graph's model. View All, Update and OK first read
 * the controls into `values` and stop if a field is refused, so nothing is stored from a bad
 * entry. Default skips that reading and replaces the struct outright.
 */
#include "frwin/fr_dist_par_dlg.h"

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "frwin/fr_dist_view.h"
#include "frwin/fr_setup_layout.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"

// `graph` is kept by reference and must outlive the dialog. The controls are only created here;
// wxWidgets fills them through TransferDataToWindow when the dialog is initialised, so a caller
// may still change `values` before showing it.
CFrDistParamsDlg::CFrDistParamsDlg(wxWindow* parent, CFrDistView& graph, std::function<void()> afterUpdate)
    : wxDialog(parent, kTemplateId, wxS("Magnitude/Distortion Graph Setup")),
      graph_(graph),
      afterUpdate_(std::move(afterUpdate)) {
    values = FrDistParFromGraph(graph_.model, *SorvFrViewParamsGet());
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* magnitude = AddSetupGroup(this, top, "Magnitude (dB)");
    magTop_ = AddSetupField(magnitude, kMagTop, "Magn top");
    magRange_ = AddSetupField(magnitude, kMagRange, "Magn range ");
    auto* freq = AddSetupGroup(this, top, "Frequency range (Hz)");
    low_ = AddSetupField(freq, kLow, "Low freq");
    high_ = AddSetupField(freq, kHigh, "High freq");
    auto* harmonics = AddSetupGroup(this, top, "Harmonics");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    showD2_ = new wxCheckBox(harmonics->GetStaticBox(), kShowD2, wxS("2nd"));
    showD3_ = new wxCheckBox(harmonics->GetStaticBox(), kShowD3, wxS("3rd"));
    showD4_ = new wxCheckBox(harmonics->GetStaticBox(), kShowD4, wxS("4th"));
    for (wxCheckBox* c : {showD2_, showD3_, showD4_}) row->Add(c, 0, wxRIGHT, 12);
    harmonics->Add(row, 0, wxALL, 2);
    timeBandwidth_ = new wxCheckBox(this, kTimeBandwidth, wxS("Time-Bandwidth"));
    top->Add(timeBandwidth_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    thickLine_ = new wxCheckBox(this, kThickLine, wxS("Thick plot lines"));
    top->Add(thickLine_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    AddSetupButtons(this, top, kViewAll, kDefault, kUpdate);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, &CFrDistParamsDlg::OnViewAll, this, kViewAll);
    Bind(wxEVT_BUTTON, &CFrDistParamsDlg::OnDefault, this, kDefault);
    Bind(wxEVT_BUTTON, &CFrDistParamsDlg::OnUpdate, this, kUpdate);
    // This handler doesn't call Skip, so it takes the place of wxDialog's own OK handling and the
    // fields are read once, in OnOk.
    Bind(wxEVT_BUTTON, &CFrDistParamsDlg::OnOk, this, wxID_OK);
}

bool CFrDistParamsDlg::TransferDataToWindow() {
    high_->ChangeValue(wxString::FromUTF8(std::to_string(values.high)));
    low_->ChangeValue(wxString::FromUTF8(std::to_string(values.low)));
    DlgShowFloat(magRange_, values.magRange);
    DlgShowFloat(magTop_, values.magTop);
    timeBandwidth_->SetValue(values.timeBandwidth);
    thickLine_->SetValue(values.thickLine);
    showD2_->SetValue(values.showD2);
    showD3_->SetValue(values.showD3);
    showD4_->SetValue(values.showD4);
    return true;
}

bool CFrDistParamsDlg::TransferDataFromWindow() {
    // Fields are read into a copy, and `values` is replaced only after the last one passes, so a
    // refused entry can't leave it half updated.
    FrDistParValues v = values;
    if (!DlgReadInt(high_, kFrDistParHighMin, kFrDistParHighMax, v.high) ||
        !DlgReadInt(low_, kFrDistParLowMin, kFrDistParLowMax, v.low) ||
        !DlgReadFloat(magRange_, kFrDistParRangeMin, kFrDistParRangeMax, v.magRange) ||
        !DlgReadFloat(magTop_, -kFrDistParTopLimit, kFrDistParTopLimit, v.magTop))
        return false;
    v.timeBandwidth = timeBandwidth_->GetValue();
    v.thickLine = thickLine_->GetValue();
    v.showD2 = showD2_->GetValue();
    v.showD3 = showD3_->GetValue();
    v.showD4 = showD4_->GetValue();
    values = v;
    return true;
}

// Reading first keeps what was typed in the other fields. The result reaches only the controls
// until Update or OK.
void CFrDistParamsDlg::OnViewAll(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    FrDistParViewAll(values, graph_.model.BinWidth(), graph_.model.SampleRate());
    TransferDataToWindow();
}

void CFrDistParamsDlg::OnDefault(wxCommandEvent&) {
    values = FrDistParDefaults(*SorvFrViewParamsDefaultsGet());
    TransferDataToWindow();
}

void CFrDistParamsDlg::OnUpdate(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    // Both the settings and the model are up to date before the callback runs, since it redraws
    // from them. An empty callback is allowed.
    FrDistParStore(values, *SorvFrViewParamsGet());
    FrDistParApply(values, graph_.model);
    if (afterUpdate_) afterUpdate_();
}

void CFrDistParamsDlg::OnOk(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    FrDistParStore(values, *SorvFrViewParamsGet());
    EndModal(wxID_OK);
}
