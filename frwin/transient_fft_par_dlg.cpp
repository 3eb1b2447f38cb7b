/*
 * Edits the graph's axis limits, smoothing and level read-out through a working copy, values. The
 * constructor fills it from the model's parameters and the stored record, and the two transfer
 * methods move it to and from the controls. Update writes the record and the model and repaints,
 * while OK writes the record only.
 */
#include "frwin/transient_fft_par_dlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "analyzer/vam_setup_values.h"
#include "frwin/transient_fft_view.h"
#include "shell/setup_dlg_layout.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"

using namespace setupdlg;

CTranSpectrumViewPar::CTranSpectrumViewPar(wxWindow* parent, CTranSpectrumView& view)
    : wxDialog(parent, kTemplateId, wxS("Transient Record Spectrum")), view_(view) {
    values = TranSpectrumParLoad(view.model.params, *SorvTranSpectrumViewParamsGet());
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The helper creates the controls and hands back the two edits through the addresses passed to
    // it.
    top->Add(EditPairGroup(this, "Level axis", {kTop, "Top (dB)", &top_}, {kRange, "Range (dB)", &range_}, kFitTop,
                           "Fit to graph top"),
             0, wxEXPAND | wxALL, 6);
    auto* freq = EditPairGroup(this, "Frequency axis", {kHigh, "High", &high_}, {kLow, "Low", &low_}, kViewAll,
                               "View all");
    wxWindow* fb = freq->GetStaticBox();
    // The check box is a child of the static box, as wxWidgets recommends for controls in a static
    // box sizer.
    filtered_ = new wxCheckBox(fb, kFiltered, wxS("Filtered smoothing"));
    freq->Add(filtered_, 0, wxALL, 3);
    top->Add(freq, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* readout = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Level"));
    wxWindow* rb = readout->GetStaticBox();
    weighting_ = MakeChoice(rb, kWeighting, {"None", "A", "B", "C"});
    Row(rb, readout, "Weighting", weighting_);
    showRms_ = new wxCheckBox(rb, kShowRms, wxS("Show RMS Level"));
    readout->Add(showRms_, 0, wxALL, 3);
    top->Add(readout, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
    top->Add(Buttons(this, {{kDefault, "Default"}, {kUpdate, "Update"}}), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_.model.UpdateDivisions();
        // The fitted top goes to values and the edit; the record takes it only with Update or OK.
        values.top = view_.model.FitTop();
        TransferDataToWindow();
    }, kFitTop);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        TransferDataFromWindow();  // what the edits hold; a refusal keeps the last good values
        TranSpectrumParViewAll(values, view_.model.binWidth, view_.model.sampleRate);
        TransferDataToWindow();
    }, kViewAll);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The defaults fill the dialog only, so Cancel afterwards leaves the record as it was.
        TranSpectrumParDefault(values, *SorvTranSpectrumViewParamsDefaultsGet());
        TransferDataToWindow();
    }, kDefault);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        TranSpectrumParStore(values, *SorvTranSpectrumViewParamsGet());
        TranSpectrumParApply(values, view_.model);
        view_.Refresh(true);
        view_.Update();
    }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        TranSpectrumParStore(values, *SorvTranSpectrumViewParamsGet());
        EndModal(wxID_OK);
    }, wxID_OK);
    // The control pointers have no initial value, so this call must come after the layout that
    // sets them.
    TransferDataToWindow();
    CentreOnParent();
}

bool CTranSpectrumViewPar::TransferDataToWindow() {
    DlgShowFloat(top_, values.top);
    DlgShowFloat(range_, values.range);
    DlgShowFloat(high_, values.high);
    DlgShowFloat(low_, values.low);
    // Any non-zero flag ticks the box; reading it back gives exactly 0 or 1.
    filtered_->SetValue(values.filteredSmoothing != 0);
    DlgSelect(weighting_, values.weighting);
    showRms_->SetValue(values.showRms != 0);
    return true;
}

bool CTranSpectrumViewPar::TransferDataFromWindow() {
    // The axis edits are checked first: after a refusal the smoothing, weighting and RMS values
    // keep their old state.
    if (!ReadGraphAxisEdits({top_, range_, high_, low_}, values.top, values.range, values.high, values.low))
        return false;
    values.filteredSmoothing = filtered_->GetValue() ? 1 : 0;
    // With nothing selected GetSelection gives -1, which becomes 0, the "None" entry.
    values.weighting = std::max(weighting_->GetSelection(), 0);
    values.showRms = showRms_->GetValue() ? 1 : 0;
    return true;
}
