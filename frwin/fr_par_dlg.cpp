/*
 * Runs the graph setup dialog and a small dialog that asks for one level in dB. In the first,
 * values is the working copy: the edits are read into it through range checks, the buttons change
 * or store it, and TransferDataToWindow shows it again. The settings record and the graph's model
 * are written from that copy, not straight from the controls. The second dialog changes no graph
 * itself and leaves its checked number for the caller to read.
 */
#include "frwin/fr_par_dlg.h"

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "frwin/axis_setup_layout.h"
#include "frwin/fr_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/dialog_range.h"

// The graph and the settings record are held by reference and pointer, so both must outlive the
// dialog. values is loaded here, but the controls get it only when wxWidgets calls
// TransferDataToWindow as the dialog is shown.
CFrPar::CFrPar(wxWindow* parent, CFrView& graph, std::function<void()> afterUpdate, FrViewParams* settings)
    : wxDialog(parent, kTemplateId, wxS("Graph Setup")),
      graph_(graph),
      afterUpdate_(std::move(afterUpdate)),
      settings_(settings ? settings : SorvFrViewParamsGet()) {
    values = FrParFromSettings(*settings_, graph_.model);
    auto* top = new wxBoxSizer(wxVERTICAL);
    const AxisSetupEdits e = AddAxisSetupFields(this, top, "Magn top", "Magn range ");
    magTop_ = e.magTop;
    magRange_ = e.magRange;
    phaseTop_ = e.phaseTop;
    phaseRange_ = e.phaseRange;
    gdTop_ = e.gdTop;
    gdRange_ = e.gdRange;
    low_ = e.low;
    high_ = e.high;
    timeBandwidth_ = new wxCheckBox(this, kTimeBandwidth, wxS("Time-Bandwidth"));
    thickLine_ = new wxCheckBox(this, kThickLine, wxS("Thick plot lines"));
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    checks->Add(timeBandwidth_, 0, wxRIGHT, 12);
    checks->Add(thickLine_);
    top->Add(checks, 0, wxALL, 8);
    AddAxisSetupButtons(this, top);

    // Plot type 2, for instance, turns on just the phase group. The fields of the other groups are
    // still filled, read and range-checked with the rest.
    const FrParEnabled on = FrParFieldsFor(graph_.model.plotType);
    EnableAxisSetupGroups(e, on.magnitude, on.phase, on.groupDelay);

    Bind(wxEVT_BUTTON, &CFrPar::OnViewAll, this, kViewAll);
    Bind(wxEVT_BUTTON, &CFrPar::OnDefault, this, kDefault);
    Bind(wxEVT_BUTTON, &CFrPar::OnUpdate, this, kUpdate);
    // This handler takes the place of wxDialog's own OK handling, so OnOk has to close the dialog
    // itself. Cancel is not bound and keeps the default.
    Bind(wxEVT_BUTTON, &CFrPar::OnOk, this, wxID_OK);
}

bool CFrPar::TransferDataToWindow() {
    DlgShowFloat(magTop_, values.magTop);
    DlgShowFloat(magRange_, values.magRange);
    DlgShowFloat(phaseTop_, values.phaseTop);
    DlgShowFloat(phaseRange_, values.phaseRange);
    DlgShowFloat(gdTop_, values.gdTop);
    DlgShowFloat(gdRange_, values.gdRange);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    high_->ChangeValue(wxString::FromUTF8(std::to_string(values.high)));
    low_->ChangeValue(wxString::FromUTF8(std::to_string(values.low)));
    timeBandwidth_->SetValue(values.timeBandwidth);
    thickLine_->SetValue(values.thickLine);
    return true;
}

bool CFrPar::TransferDataFromWindow() {
    // Reads into a copy, so a bad field leaves values as it was. The chain stops at the first
    // failure: a magnitude range of 500, above the limit of 200, returns false and drops the top
    // already read. Low against high is not compared here; FrParStore and FrParApply do that.
    FrParValues v = values;
    if (!DlgReadFloat(magTop_, -kFrParMagTopLimit, kFrParMagTopLimit, v.magTop) ||
        !DlgReadFloat(magRange_, kFrParMagRangeMin, kFrParMagRangeMax, v.magRange) ||
        !DlgReadFloat(phaseTop_, -kFrParPhaseTopLimit, kFrParPhaseTopLimit, v.phaseTop) ||
        !DlgReadFloat(phaseRange_, kFrParPhaseRangeMin, kFrParPhaseRangeMax, v.phaseRange) ||
        !DlgReadFloat(gdTop_, -kFrParGdTopLimit, kFrParGdTopLimit, v.gdTop) ||
        !DlgReadFloat(gdRange_, kFrParGdRangeMin, kFrParGdRangeMax, v.gdRange) ||
        !DlgReadInt(high_, kFrParHighMin, kFrParHighMax, v.high) || !DlgReadInt(low_, kFrParLowMin, kFrParLowMax, v.low))
        return false;
    v.timeBandwidth = timeBandwidth_->GetValue();
    v.thickLine = thickLine_->GetValue();
    values = v;
    return true;
}

// The edits are read first so that typed changes in the other fields survive when all the controls
// are rewritten. A field out of range cancels the step.
void CFrPar::OnViewAll(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    FrParViewAll(values, graph_.model.BinWidth(), graph_.model.SampleRate());
    TransferDataToWindow();
}

// Does not read the edits, since every value is replaced, so bad text in a field cannot block it.
// Nothing is stored until Update or OK.
void CFrPar::OnDefault(wxCommandEvent&) {
    values = FrParDefaults(*SorvFrViewParamsDefaultsGet(), graph_.model.unwrap);
    TransferDataToWindow();
}

void CFrPar::OnUpdate(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    FrParStore(values, *settings_, graph_.model.unwrap);
    // FrParApply does not carry thickLine; that flag travels through the settings, which is why
    // they are stored first. The callback then runs before the redraw so that new pens are in
    // place.
    FrParApply(values, graph_.model);
    if (afterUpdate_) afterUpdate_();
    if (graph_.GetHandle()) graph_.Redraw();
}

// Leaves the graph's model alone; the caller applies values after wxID_OK. With a bad field the
// dialog stays open.
void CFrPar::OnOk(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    FrParStore(values, *settings_, graph_.model.unwrap);
    EndModal(wxID_OK);
}

FrMScaleDlg::FrMScaleDlg(wxWindow* parent) : wxDialog(parent, kTemplateId, wxS("Scale Magnitude")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, wxS("Enter value in dB to scale magnitude")), 0, wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    edit_ = new wxTextCtrl(this, kValue, wxS("0"), wxDefaultPosition, wxSize(100, -1));
    row->Add(edit_, 0, wxRIGHT, 4);
    row->Add(new wxStaticText(this, wxID_ANY, wxS("dB")), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
}

// Called by wxDialog's own OK handling, as no button is bound here. A false result keeps the
// dialog open, so after wxID_OK valueDb lies between -100 and 100.
bool FrMScaleDlg::TransferDataFromWindow() { return DlgReadFloat(edit_, -kLimitDb, kLimitDb, valueDb); }
