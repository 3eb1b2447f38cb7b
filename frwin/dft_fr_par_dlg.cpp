/*
 * Edits one set of graph values through text fields and a check box. The working copy `values` is
 * the shared state: the constructor fills it, TransferDataToWindow shows it, and
 * TransferDataFromWindow replaces it once the whole form has passed its range checks. View all,
 * Update and OK read the form first and stop when that fails; Default overwrites the form without
 * reading it.
 */
#include "frwin/dft_fr_par_dlg.h"

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "frwin/axis_setup_layout.h"
#include "frwin/dft_fr_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"

CDftFrPar::CDftFrPar(wxWindow* parent, CDftFrView& graph, FrViewParams* settings)
    : wxDialog(parent, kTemplateId, wxS("Graph setup")),
      graph_(graph),
      settings_(settings ? settings : SorvFrViewParamsGet()) {
    // Needs settings_ already resolved from a null argument. The controls don't exist yet;
    // wxDialog's initialisation later calls TransferDataToWindow to show these values.
    values = DftFrParFromSettings(*settings_, graph_.model.magTop);
    auto* top = new wxBoxSizer(wxVERTICAL);
    const AxisSetupEdits e = AddAxisSetupFields(this, top, "Graph top", "Graph range ");
    magTop_ = e.magTop;
    magRange_ = e.magRange;
    phaseTop_ = e.phaseTop;
    phaseRange_ = e.phaseRange;
    gdTop_ = e.gdTop;
    gdRange_ = e.gdRange;
    low_ = e.low;
    high_ = e.high;
    timeBandwidth_ = new wxCheckBox(this, kTimeBandwidth, wxS("Time-Bandwidth"));
    top->Add(timeBandwidth_, 0, wxALL, 8);
    AddAxisSetupButtons(this, top);

    // Decided once, from the quantity plotted at opening. TransferDataFromWindow still reads the
    // fields of the disabled groups.
    const DftFrParEnabled on = DftFrParFieldsFor(graph_.model.quantity);
    EnableAxisSetupGroups(e, on.magnitude, on.phase, on.groupDelay);

    Bind(wxEVT_BUTTON, &CDftFrPar::OnViewAll, this, kViewAll);
    Bind(wxEVT_BUTTON, &CDftFrPar::OnDefault, this, kDefault);
    Bind(wxEVT_BUTTON, &CDftFrPar::OnUpdate, this, kUpdate);
    Bind(wxEVT_BUTTON, &CDftFrPar::OnOk, this, wxID_OK);
}

bool CDftFrPar::TransferDataToWindow() {
    high_->ChangeValue(wxString::FromUTF8(std::to_string(values.high)));
    low_->ChangeValue(wxString::FromUTF8(std::to_string(values.low)));
    DlgShowFloat(magRange_, values.magRange);
    DlgShowFloat(magTop_, values.magTop);
    DlgShowFloat(phaseTop_, values.phaseTop);
    DlgShowFloat(phaseRange_, values.phaseRange);
    DlgShowFloat(gdTop_, values.gdTop);
    DlgShowFloat(gdRange_, values.gdRange);
    timeBandwidth_->SetValue(values.timeBandwidth);
    return true;
}

bool CDftFrPar::TransferDataFromWindow() {
    // Reads into a copy, so a failure leaves `values` whole: with high 30000 and low 0, v.high has
    // changed before low fails its minimum of 1. The chain stops at the first bad field.
    DftFrParValues v = values;
    if (!DlgReadInt(high_, kDftParHighMin, kDftParHighMax, v.high) ||
        !DlgReadInt(low_, kDftParLowMin, kDftParLowMax, v.low) ||
        !DlgReadFloat(magRange_, kDftParMagRangeMin, kDftParMagRangeMax, v.magRange) ||
        !DlgReadFloat(magTop_, -kDftParMagTopLimit, kDftParMagTopLimit, v.magTop) ||
        !DlgReadFloat(phaseTop_, -kDftParPhaseTopLimit, kDftParPhaseTopLimit, v.phaseTop) ||
        !DlgReadFloat(phaseRange_, kDftParPhaseRangeMin, kDftParPhaseRangeMax, v.phaseRange) ||
        !DlgReadFloat(gdTop_, -kDftParGdTopLimit, kDftParGdTopLimit, v.gdTop) ||
        !DlgReadFloat(gdRange_, kDftParGdRangeMin, kDftParGdRangeMax, v.gdRange))
        return false;
    v.timeBandwidth = timeBandwidth_->GetValue();
    values = v;
    return true;
}

void CDftFrPar::OnViewAll(wxCommandEvent&) {
    // Reading first keeps what was typed in the other fields, since the refresh below rewrites
    // them all.
    if (!TransferDataFromWindow()) return;
    DftFrParViewAll(values, graph_.model.BinWidth(), graph_.model.SampleRate());
    TransferDataToWindow();
}

void CDftFrPar::OnDefault(wxCommandEvent&) {
    values = DftFrParDefaults(*SorvFrViewParamsDefaultsGet());
    TransferDataToWindow();
}

void CDftFrPar::OnUpdate(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    // With low 500 and high 100 both calls keep their old limits but take the other values.
    DftFrParStore(values, *settings_);
    DftFrParApply(values, graph_.model);
    if (graph_.GetHandle()) graph_.Redraw();
}

void CDftFrPar::OnOk(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    DftFrParStore(values, *settings_);
    // Reached only with valid fields, so a range error leaves the dialog open.
    EndModal(wxID_OK);
}
