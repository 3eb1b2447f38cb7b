/*
 * Three modal dialogs edit copies of the analyser's settings. Each constructor loads a values
 * struct, builds the controls, binds the buttons and fills the controls from the struct. OK and
 * Update read the controls back, stop if a number is refused, and store the struct in the shared
 * settings; OK then closes the dialog, while Update keeps it open and refreshes the view. Default
 * changes just the struct and the controls, so cancelling afterwards leaves the settings as they
 * were.
 */
#include "shell/vam_setup_dlg.h"

#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/core/sorv_records.h"
#include "shell/setup_dlg_layout.h"
#include "shell/ui/dialog_range.h"

using namespace setupdlg;

namespace {

// Gives wxNOT_FOUND, which is -1, when nothing is selected; callers that need a real index raise
// it to 0.
int Selection(wxChoice* c) { return c->GetSelection(); }

}  // namespace

// ---- Spectrum Analysis Setup ------------------------------------------------------

CAnalysisSetup::CAnalysisSetup(wxWindow* parent) : wxDialog(parent, kTemplateId, wxS("Spectrum Analysis Setup")) {
    // A working copy: the shared setup stays untouched until OK stores it.
    values = AnalysisSetupLoad(*SorvSpectrumSetupGet());
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxBoxSizer(wxVERTICAL);
    channel_ = MakeChoice(this, kChannel, {"Left", "Right"});
    Row(this, grid, "Input channel", channel_);
    // The position in the list is the value that is kept: fftIndex 2 means 16384. Adding or moving
    // an entry changes the meaning of stored indices, and the same holds for the other lists.
    fft_ = MakeChoice(this, kFftSize, {"4096", "8192", "16384", "32768", "65536", "131072"});
    Row(this, grid, "FFT size", fft_);
    window_ = MakeChoice(this, kWindow, {"Uniform", "Hanning", "Blackman3", "Blackman4", "Kaiser5", "Kaiser7", "FlatTop"});
    Row(this, grid, "Window", window_);
    rate_ = MakeChoice(this, kRate, {"8000", "11025", "16000", "22050", "32000", "44100", "48000", "88200", "96000", "192000"});
    Row(this, grid, "Sampling rate", rate_);
    averaging_ = MakeChoice(this, kAveraging, {"None", "Linear", "Exp", "Peak Hold"});
    Row(this, grid, "Averaging", averaging_);
    averages_ = new wxTextCtrl(this, kAverages, wxS(""), wxDefaultPosition, wxSize(130, -1));
    Row(this, grid, "Max averages ", averages_);
    top->Add(grid, 0, wxEXPAND | wxALL, 8);
    top->Add(Buttons(this, {{kDefault, "&Default"}}), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    // Loads the defaults into the working copy and shows them. They take effect once OK is
    // pressed.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        values = AnalysisSetupLoad(*SorvSpectrumSetupDefaultsGet());
        TransferDataToWindow();
    }, kDefault);
    // The event is not skipped, so wxDialog's own OK handling does not run and this handler must
    // read, store and close by itself. Returning early leaves the dialog open for a correction.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        AnalysisSetupStore(values, *SorvSpectrumSetupGet());
        EndModal(wxID_OK);
    }, wxID_OK);
    // Has to come after the last control is created, since it writes to each of them.
    TransferDataToWindow();
    CentreOnParent();
}

bool CAnalysisSetup::TransferDataToWindow() {
    DlgSelect(channel_, values.inputChannel);
    DlgSelect(fft_, values.fftIndex);
    DlgSelect(window_, values.windowType);
    DlgSelect(rate_, values.rateIndex);
    DlgSelect(averaging_, values.averagingType);
    // ChangeValue sets the text without sending a text event, as SetValue would.
    averages_->ChangeValue(wxString::FromUTF8(std::to_string(values.maxAverages)));
    return true;
}

bool CAnalysisSetup::TransferDataFromWindow() {
    int averages = 0;
    // The one input that can be refused is read first, into a local variable, so a number out of
    // range leaves the whole struct as it was.
    if (!DlgReadInt(averages_, kMaxAveragesMin, kMaxAveragesMax, averages)) return false;
    values.maxAverages = averages;
    values.inputChannel = Selection(channel_);
    values.fftIndex = Selection(fft_);
    values.windowType = Selection(window_);
    values.rateIndex = Selection(rate_);
    values.averagingType = Selection(averaging_);
    return true;
}

// ---- Spectrum Scaling ---------------------------------------------------------------

CVamScale::CVamScale(wxWindow* parent, std::function<void()> applyToView)
    : wxDialog(parent, kTemplateId, wxS("Spectrum Scaling")), apply_(std::move(applyToView)) {
    // Starts from the shared view parameters, not from a particular view; the view gets the
    // changes through apply_.
    values = VamScaleLoad(*SorvVamViewParamsGet());
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Scaling"));
    wxWindow* lb = left->GetStaticBox();
    // wxRB_GROUP starts a group that the next two buttons join, so one choice excludes the others.
    // The index in scaling_ is the spectrumMode value, 0 to 2.
    scaling_[0] = new wxRadioButton(lb, kDbFs, wxS("dB FS"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    scaling_[1] = new wxRadioButton(lb, kDbV, wxS("dB (V, SPL)"));
    scaling_[2] = new wxRadioButton(lb, kPsd, wxS("PSD"));
    for (auto* r : scaling_) left->Add(r, 0, wxALL, 3);
    voltUnit_ = MakeChoice(lb, kVoltUnit, {"dBV", "dBu"});
    Row(lb, left, "Voltage units", voltUnit_);
    pressureUnit_ = MakeChoice(lb, kPressureUnit, {"dB re 20 uPa", "dB re 1Pa"});
    Row(lb, left, "Sound pressure units", pressureUnit_);
    weighting_ = MakeChoice(lb, kWeighting, {"None", "A", "B", "C"});
    Row(lb, left, "Weighting", weighting_);
    columns->Add(left, 1, wxEXPAND | wxALL, 6);

    auto* right = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Show"));
    wxWindow* rb = right->GetStaticBox();
    // The order must match the flag arrays in both transfer methods, which pair boxes and settings
    // by index: entry 4, "Multitone TD+N", goes with showMultitoneDist. The ninth entry is a
    // filler that the loop does not reach.
    const std::pair<int, const char*> checks[9] = {
        {kShowRms, "Show RMS Level"}, {kThd, "THD "}, {kThdN, "THD+ N"}, {kImd, "IMD"},
        {kMultitone, "Multitone TD+N"}, {kNormalize, "Normalize with full power"},
        {kLowOrderImd, "2nd and 3rd order IMD"}, {kFreqWeighting, "Frequency weighting"}, {0, nullptr}};
    for (int i = 0; i < 8; ++i) {
        checks_[i] = new wxCheckBox(rb, checks[i].first, wxString::FromUTF8(checks[i].second));
        right->Add(checks_[i], 0, wxALL, 3);
    }
    // The array has one slot more than there are boxes; the loops over it stop at 8.
    checks_[8] = nullptr;
    lowCut_ = MakeChoice(rb, kLowCut, {"0", "10", "20", "100", "400"});
    Row(rb, right, "Low cut-off (Hz)", lowCut_);
    columns->Add(right, 1, wxEXPAND | wxALL, 6);
    top->Add(columns, 0, wxEXPAND);
    top->Add(Buttons(this, {{kDefault, "Default"}, {kUpdate, "Update"}}), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        values = VamScaleLoad(*SorvVamViewParamsDefaultsGet());
        TransferDataToWindow();
    }, kDefault);
    // Stores before calling apply_, because that callback copies the shared parameters into the
    // view and would otherwise copy the old ones. An empty callback is allowed, and the dialog
    // stays open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        VamScaleStore(values, *SorvVamViewParamsGet());
        if (apply_) apply_();
    }, kUpdate);
    // Does not call apply_: after wxID_OK the caller has to bring the view up to date.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        VamScaleStore(values, *SorvVamViewParamsGet());
        EndModal(wxID_OK);
    }, wxID_OK);
    TransferDataToWindow();
    CentreOnParent();
}

bool CVamScale::TransferDataToWindow() {
    for (int i = 0; i < 3; ++i) scaling_[i]->SetValue(values.spectrumMode == i);
    DlgSelect(voltUnit_, values.levelUnits);
    DlgSelect(pressureUnit_, values.splUnits);
    DlgSelect(weighting_, values.stdWeighting);
    DlgSelect(lowCut_, values.lowCutIndex);
    // Same order as checks_; a new flag needs its place here, in the table of boxes and in
    // TransferDataFromWindow.
    const int flags[8] = {values.showRms, values.showThd, values.showThdA, values.showImd, values.showMultitoneDist,
                          values.normalizeThdFullPower, values.showLowOrderImd, values.distFrWeighted};
    for (int i = 0; i < 8; ++i) checks_[i]->SetValue(flags[i] != 0);
    return true;
}

bool CVamScale::TransferDataFromWindow() {
    // If no button is on, spectrumMode keeps its earlier value.
    for (int i = 0; i < 3; ++i)
        if (scaling_[i]->GetValue()) values.spectrumMode = i;
    // No selection counts as the first entry for these three lists, while the low cut-off index
    // below is passed on as it is.
    values.levelUnits = std::max(Selection(voltUnit_), 0);
    values.splUnits = std::max(Selection(pressureUnit_), 0);
    values.stdWeighting = std::max(Selection(weighting_), 0);
    values.lowCutIndex = Selection(lowCut_);
    // Pointers let one loop write the eight settings, each stored as 0 or 1.
    int* flags[8] = {&values.showRms, &values.showThd, &values.showThdA, &values.showImd, &values.showMultitoneDist,
                     &values.normalizeThdFullPower, &values.showLowOrderImd, &values.distFrWeighted};
    for (int i = 0; i < 8; ++i) *flags[i] = checks_[i]->GetValue() ? 1 : 0;
    return true;
}

// ---- Spectrum Graph Setup -------------------------------------------------------------

CVamViewPar::CVamViewPar(wxWindow* parent, VamModel& view, std::function<void()> redraw)
    : wxDialog(parent, kTemplateId, wxS("Spectrum Graph Setup")), view_(view), redraw_(std::move(redraw)) {
    // Unlike the scaling dialog, this one starts from the view's own parameters, so it shows what
    // is on screen even where the shared record differs.
    values = VamViewParLoad(view.params);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(EditPairGroup(this, "Level axis", {kTop, "Top (dB)", &top_}, {kRange, "Range (dB)", &range_}, kFitTop,
                           "Fit to graph top"),
             0, wxEXPAND | wxALL, 6);
    auto* freq = EditPairGroup(this, "Frequency axis", {kHigh, "High", &high_}, {kLow, "Low", &low_}, kViewAll,
                               "View all");
    // The axis controls are created as children of the static box that EditPairGroup made, so that
    // they belong to the frame they are laid out in.
    wxWindow* fb = freq->GetStaticBox();
    axis_ = MakeChoice(fb, kAxis, {"Linear", "Log", "Octave smoothing", "Octave bands"});
    Row(fb, freq, "Axis", axis_);
    fraction_ = MakeChoice(fb, kFraction, {"1/1 octave", "1/3 octave", "1/6 octave", "1/12 octave", "1/24 octave"});
    Row(fb, freq, "Resolution", fraction_);
    filtered_ = new wxCheckBox(fb, kFiltered, wxS("Filtered smoothing"));
    freq->Add(filtered_, 0, wxALL, 3);
    top->Add(freq, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    top->Add(Buttons(this, {{kDefault, "Default"}, {kUpdate, "Update"}}), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    // Refreshes the divisions before asking for the fitted top, the same order the painter uses.
    // The new top goes into the dialog's values, and the view's parameters change with Update.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_.UpdateDivisions();
        values.top = view_.FitTop();
        TransferDataToWindow();
    }, kFitTop);
    // Works from the view's current bin width and sampling rate, so the resulting limits belong to
    // the spectrum now held by the model.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        TransferDataFromWindow();  // what the edits hold; a refusal keeps the last good values
        VamViewParViewAll(values, view_.binWidth, view_.sampleRate);
        TransferDataToWindow();
    }, kViewAll);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        VamViewParDefault(values, *SorvVamViewParamsDefaultsGet());
        TransferDataToWindow();
    }, kDefault);
    // Writes the values twice: to the shared record, so that they persist beyond this view, and to
    // the view's own parameters, which the redraw that follows reads.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        VamViewParStore(values, *SorvVamViewParamsGet());
        VamViewParStore(values, view_.params);
        if (redraw_) redraw_();
    }, kUpdate);
    // Stores to the shared record alone; the view's parameters are left for the caller to update
    // after wxID_OK.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        VamViewParStore(values, *SorvVamViewParamsGet());
        EndModal(wxID_OK);
    }, wxID_OK);
    TransferDataToWindow();
    CentreOnParent();
}

bool CVamViewPar::TransferDataToWindow() {
    DlgShowFloat(top_, values.top);
    DlgShowFloat(range_, values.range);
    DlgShowFloat(high_, values.high);
    DlgShowFloat(low_, values.low);
    DlgSelect(axis_, values.axisType);
    DlgSelect(fraction_, values.fractionIndex);
    filtered_->SetValue(values.filteredSmoothing != 0);
    return true;
}

// The four edits and the four targets are matched by position: top, range, high, low. A refusal
// returns before the lists and the check box are read, so those settings keep their earlier values
// as well.
bool CVamViewPar::TransferDataFromWindow() {
    if (!ReadGraphAxisEdits({top_, range_, high_, low_}, values.top, values.range, values.high, values.low))
        return false;
    values.axisType = std::max(Selection(axis_), 0);
    // Passed on without a lower limit, so no selection arrives in the values as -1, unlike the
    // axis type above.
    values.fractionIndex = Selection(fraction_);
    values.filteredSmoothing = filtered_->GetValue() ? 1 : 0;
    return true;
}
