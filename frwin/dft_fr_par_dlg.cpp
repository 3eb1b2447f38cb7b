#include "frwin/dft_fr_par_dlg.h"

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "frwin/dft_fr_view.h"
#include "shell/sorv_records.h"
#include "shell/ui/dialog_range.h"

CDftFrPar::CDftFrPar(wxWindow* parent, CDftFrView& graph, FrViewParams* settings)
    : wxDialog(parent, kTemplateId, "Graph setup"),
      graph_(graph),
      settings_(settings ? settings : SorvFrViewParamsGet()) {
    values = DftFrParFromSettings(*settings_, graph_.model.magTop);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto group = [&](const char* title) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
        top->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
        return box;
    };
    auto field = [](wxStaticBoxSizer* box, int id, const char* label) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, label), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        auto* edit = new wxTextCtrl(box->GetStaticBox(), id, "", wxDefaultPosition, wxSize(100, -1));
        row->Add(edit, 0);
        box->Add(row, 0, wxEXPAND | wxALL, 2);
        return edit;
    };
    auto* magnitude = group("Magnitude (dB)");
    magTop_ = field(magnitude, kMagTop, "Graph top");
    magRange_ = field(magnitude, kMagRange, "Graph range ");
    auto* phase = group("Phase (deg)");
    phaseTop_ = field(phase, kPhaseTop, "Ph top");
    phaseRange_ = field(phase, kPhaseRange, "Ph range");
    auto* gd = group("Group delay (ms)");
    gdTop_ = field(gd, kGdTop, "Gd top");
    gdRange_ = field(gd, kGdRange, "Gd range");
    auto* freq = group("Frequency range (Hz)");
    low_ = field(freq, kLow, "Low freq");
    high_ = field(freq, kHigh, "High freq");
    timeBandwidth_ = new wxCheckBox(this, kTimeBandwidth, "Time-Bandwidth");
    top->Add(timeBandwidth_, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kViewAll, "View all"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, kDefault, "Default"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, kUpdate, "Update"), 0, wxRIGHT, 12);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    const DftFrParEnabled on = DftFrParFieldsFor(graph_.model.quantity);
    for (wxWindow* w : {magTop_, magRange_}) w->Enable(on.magnitude);
    for (wxWindow* w : {phaseTop_, phaseRange_}) w->Enable(on.phase);
    for (wxWindow* w : {gdTop_, gdRange_}) w->Enable(on.groupDelay);

    Bind(wxEVT_BUTTON, &CDftFrPar::OnViewAll, this, kViewAll);
    Bind(wxEVT_BUTTON, &CDftFrPar::OnDefault, this, kDefault);
    Bind(wxEVT_BUTTON, &CDftFrPar::OnUpdate, this, kUpdate);
    Bind(wxEVT_BUTTON, &CDftFrPar::OnOk, this, wxID_OK);
}

bool CDftFrPar::TransferDataToWindow() {
    high_->ChangeValue(std::to_string(values.high));
    low_->ChangeValue(std::to_string(values.low));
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
    DftFrParStore(values, *settings_);
    DftFrParApply(values, graph_.model);
    if (graph_.GetHandle()) graph_.Redraw();
}

void CDftFrPar::OnOk(wxCommandEvent&) {
    if (!TransferDataFromWindow()) return;
    DftFrParStore(values, *settings_);
    EndModal(wxID_OK);
}
