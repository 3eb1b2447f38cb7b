/*
 * Lets the user edit the axes, smoothing and units of a frequency-response graph. The edits pass
 * through `values`: TransferDataFromWindow checks the controls and fills it, TransferDataToWindow
 * shows it, and the buttons change it or store it. Update writes to both the settings record and
 * the live model and repaints, while OK writes to the record and closes.
 */
#include "shell/corr_view_par.h"

#include <algorithm>

#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "analyzer/vam_setup_values.h"
#include "shell/setup_dlg_layout.h"
#include "shell/ui/dialog_range.h"

using namespace setupdlg;

// The model, the record and the defaults are held by reference and must outlive the dialog.
CCorrViewPar::CCorrViewPar(wxWindow* parent, CorrModel& view, FrViewParams& record, const FrViewParams& defaults,
                           std::function<float()> repaint)
    : wxDialog(parent, kTemplateId, wxS("Frequency Response Graph Setup")),
      view_(view),
      record_(record),
      defaults_(defaults),
      repaint_(std::move(repaint)) {
    // The starting values come from the model's parameters, not from the record.
    values = FrViewParLoad(view.params);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(EditPairGroup(this, "Dynamic range (dB)", {kTop, "Graph top", &top_}, {kRange, "Graph range ", &range_},
                           kFitTop, "&Fit to graph top"),
             0, wxEXPAND | wxALL, 6);
    top->Add(EditPairGroup(this, "Freq. range (Hz)", {kHigh, "High", &high_}, {kLow, "Low", &low_}, kViewAll,
                           "View &all"),
             0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* axis = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Frequency axis"));
    wxWindow* ab = axis->GetStaticBox();
    // The order of the entries is part of the stored format: the selected index becomes
    // `axisType`, which the painter reads as 0 linear, 1 logarithmic, 2 smoothing and 3 bands.
    axis_ = MakeChoice(ab, kAxis, {"Linear", "Log", "Octave smoothing", "Octave bands"});
    Row(ab, axis, "Type", axis_);
    fraction_ = MakeChoice(ab, kFraction, {"1/1 octave", "1/3 octave", "1/6 octave", "1/12 octave", "1/24 octave"});
    Row(ab, axis, "Smoothing", fraction_);
    top->Add(axis, 0, wxEXPAND | wxALL, 6);

    auto* units = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Pressure units"));
    wxWindow* ub = units->GetStaticBox();
    units_ = MakeChoice(ub, kUnits, {"dB re 20uPa / V", "dB re 20uPa / 2.83V", "dB re 1Pa / V"});
    units->Add(units_, 0, wxALL, 3);
    top->Add(units, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    top->Add(Buttons(this, {{kDefault, "&Default"}, {kUpdate, "&Update"}}), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    // The fitted top goes into `values` here; the record gets it with Update or OK.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_.UpdateDivisions();
        values.top = view_.FitTop();
        TransferDataToWindow();
    }, kFitTop);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        TransferDataFromWindow();  // what the edits hold; a refusal keeps the last good values
        FrViewParViewAll(values, view_.binWidth, view_.sampleRate);
        TransferDataToWindow();
    }, kViewAll);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        FrViewParDefault(values, defaults_);
        TransferDataToWindow();
    }, kDefault);
    // The model's parameters must be stored before the repaint, which works from them. If 100 is
    // entered and the repaint returns 95, then `values`, the record and the edit all end at 95;
    // without the second write the record would keep 100.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        FrViewParStore(values, record_);
        FrViewParStore(values, view_.params);
        // The repaint may fit the top (after a change of units): the dialog and the record take it back.
        if (repaint_) values.top = repaint_();
        record_.magnTop = values.top;
        TransferDataToWindow();
    }, kUpdate);
    // A refused value keeps the dialog open, since EndModal is not reached. The event is not
    // skipped, so the dialog's standard OK handling does not run as well.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        FrViewParStore(values, record_);
        EndModal(wxID_OK);
    }, wxID_OK);
    TransferDataToWindow();
    CentreOnParent();
}

bool CCorrViewPar::TransferDataToWindow() {
    DlgShowFloat(top_, values.top);
    DlgShowFloat(range_, values.range);
    DlgShowFloat(high_, values.high);
    DlgShowFloat(low_, values.low);
    DlgSelect(axis_, values.axisType);
    DlgSelect(fraction_, values.fractionIndex);
    DlgSelect(units_, values.units);
    return true;
}

// The numbers are read into locals first, so a refusal leaves `values` wholly unchanged: a good
// high limit is not taken when the low one fails. The chain stops at the first refused field, in
// the order high, low, range, top.
bool CCorrViewPar::TransferDataFromWindow() {
    float top = 0, range = 0, high = 0, low = 0;
    if (!DlgReadFloat(high_, kGraphFreqMin, kGraphFreqMax, high) || !DlgReadFloat(low_, kGraphFreqMin, kGraphFreqMax, low) ||
        !DlgReadFloat(range_, kGraphRangeMin, kGraphRangeMax, range) ||
        !DlgReadFloat(top_, kGraphTopMin, kGraphTopMax, top))
        return false;
    values.top = top;
    values.range = range;
    values.high = high;
    values.low = low;
    // GetSelection gives -1 when nothing is selected; that becomes the first entry.
    values.axisType = std::max(axis_->GetSelection(), 0);
    values.fractionIndex = fraction_->GetSelection();
    values.units = std::max(units_->GetSelection(), 0);
    return true;
}
