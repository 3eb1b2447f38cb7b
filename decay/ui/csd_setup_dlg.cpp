/*
 * Edits a CsdSetupChoice held by value and leaves the result in values for the caller to read
 * after OK; no record is written here. wxDialog calls TransferDataToWindow when the dialog is
 * initialised and TransferDataFromWindow on OK. Between the two, the kind list updates values at
 * once, because the state of the rise-time edit is worked out from values and not from the
 * control.
 */
#include "decay/ui/csd_setup_dlg.h"

#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "decay/decay_setup.h"
#include "shell/core/sorv_records.h"
#include "decay/ui/decay_dlg.h"
#include "shell/ui/dialog_range.h"

namespace {

// Adds a label and then its edit, which together fill one row of the two-column grid, so calls
// must not be split by a single extra item. The parent window owns both controls.
wxTextCtrl* Edit(wxWindow* parent, wxFlexGridSizer* grid, int id, const char* label) {
    grid->Add(new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(parent, id, wxS(""), wxDefaultPosition, wxSize(90, -1));
    grid->Add(edit, 0);
    return edit;
}

}  // namespace

CCSDsetup::CCSDsetup(wxWindow* parent, const CsdSetupChoice& v)
    : wxDialog(parent, kTemplateId, wxS("Cumulative Spectrum Setup")), values(v) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    kind_ = new wxChoice(this, kKind);
    kind_->Append(wxS("Analyse as CSD using apodizing window"));
    kind_->Append(wxS(" Analyze as STF using Hanning window"));
    top->Add(kind_, 0, wxEXPAND | wxALL, 8);

    auto* grid = new wxFlexGridSizer(2, 6, 12);
    grid->Add(new wxStaticText(this, wxID_ANY, wxS("FFT length")), 0, wxALIGN_CENTER_VERTICAL);
    fftLength_ = new wxChoice(this, kFftLength);
    // The position in this list is fftLenIndex, so the order must stay in step with the code that
    // turns the index into a length: index 0 is 128 and index 3 is 1024.
    for (const wxChar* n : {wxS("128"), wxS("256"), wxS("512"), wxS("1024"), wxS("2048")}) fftLength_->Append(n);
    grid->Add(fftLength_, 0);
    range_ = Edit(this, grid, kRange, "dB range (10 - 70)");
    blocks_ = Edit(this, grid, kBlocks, "Max. number of FFT blocks");
    rise_ = Edit(this, grid, kRise, "Apodizing window rise time (0.02-1ms)");
    shift_ = Edit(this, grid, kShift, "FFT block shift (in samples)");
    maxFrequency_ = Edit(this, grid, kMaxFrequency, "Maximum frequency (Hz)");
    top->Add(grid, 0, wxLEFT | wxRIGHT, 8);

    logAxis_ = new wxCheckBox(this, kLogAxis, wxS("Log frequency axis"));
    removeAntialias_ = new wxCheckBox(this, kRemoveAntialias, wxS("Remove antialiasing range"));
    useFrComp_ = new wxCheckBox(this, kUseFrComp, wxS("Use FR compensation"));
    auto* smoothRow = new wxBoxSizer(wxHORIZONTAL);
    smooth_ = new wxCheckBox(this, kSmooth, wxS("Smoothing"));
    smoothing_ = new wxChoice(this, kSmoothing);
    // The position is smoothingIndex, from 0 for 1/1 to 4 for 1/12.
    for (const wxChar* n : {wxS("1/1"), wxS("1/3"), wxS("1/6"), wxS("1/9"), wxS("1/12")}) smoothing_->Append(n);
    smoothRow->Add(smooth_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    smoothRow->Add(smoothing_, 0);
    for (wxWindow* w : {static_cast<wxWindow*>(logAxis_), static_cast<wxWindow*>(removeAntialias_)})
        top->Add(w, 0, wxLEFT | wxTOP, 8);
    top->Add(smoothRow, 0, wxLEFT | wxTOP, 8);
    top->Add(useFrComp_, 0, wxLEFT | wxTOP, 8);

    AddDecaySetupButtons(this, top, kDefault);
    SetSizerAndFit(top);

    // The kind is stored before EnableRise, which would otherwise decide from the previous kind.
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        values.analysisMode = kind_->GetSelection() == 1 ? 1 : 0;
        EnableRise();
    }, kKind);
    // Replaces every setting, the kind included, so the transfer also brings the rise-time edit to
    // the right state.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        values = CsdSetupFromParams(*SorvCsdParamsDefaultsGet());
        TransferDataToWindow();
    }, kDefault);
}

void CCSDsetup::EnableRise() { rise_->Enable(CsdSetupRiseEnabled(values)); }

bool CCSDsetup::TransferDataToWindow() {
    logAxis_->SetValue(values.logFrAxis != 0);
    removeAntialias_->SetValue(values.removeAntialias != 0);
    DlgSelect(fftLength_, values.fftLenIndex);
    DlgShowFloat(range_, values.dbRange);
    blocks_->ChangeValue(wxString::FromUTF8(std::to_string(values.maxSlices)));
    DlgShowFloat(rise_, values.riseTime);
    shift_->ChangeValue(wxString::FromUTF8(std::to_string(values.shift)));
    smooth_->SetValue(values.smooth != 0);
    DlgSelect(smoothing_, values.smoothingIndex);
    useFrComp_->SetValue(values.useFrComp != 0);
    DlgShowFloat(maxFrequency_, values.maxFrequency);
    // Any stored mode other than 1 shows as the CSD entry.
    DlgSelect(kind_, values.analysisMode == 1 ? 1 : 0);
    EnableRise();
    return true;
}

bool CCSDsetup::TransferDataFromWindow() {
    // Reading goes into a copy, so when a field fails its range check, values keeps what it held,
    // apart from a kind already changed through the list.
    CsdSetupChoice v = values;
    v.logFrAxis = logAxis_->GetValue() ? 1 : 0;
    v.removeAntialias = removeAntialias_->GetValue() ? 1 : 0;
    // No selection gives -1, which becomes index 0 so that a negative index never reaches the
    // caller.
    v.fftLenIndex = fftLength_->GetSelection() < 0 ? 0 : fftLength_->GetSelection();
    // The rise time is read and checked for both kinds, even while its edit is disabled for STF.
    // The first failing field ends the chain.
    if (!DlgReadFloat(range_, kCsdSetupRangeMin, kCsdSetupRangeMax, v.dbRange) ||
        !DlgReadInt(blocks_, kCsdSetupBlocksMin, kCsdSetupBlocksMax, v.maxSlices) ||
        !DlgReadFloat(rise_, kCsdSetupRiseMin, kCsdSetupRiseMax, v.riseTime) ||
        !DlgReadInt(shift_, kCsdSetupShiftMin, kCsdSetupShiftMax, v.shift))
        return false;
    v.smooth = smooth_->GetValue() ? 1 : 0;
    v.smoothingIndex = smoothing_->GetSelection() < 0 ? 0 : smoothing_->GetSelection();
    v.useFrComp = useFrComp_->GetValue() ? 1 : 0;
    // Still reading into the copy: a failure here also discards the fields accepted above.
    if (!DlgReadFloat(maxFrequency_, kCsdSetupFmaxMin, kCsdSetupFmaxMax, v.maxFrequency)) return false;
    v.analysisMode = kind_->GetSelection() == 1 ? 1 : 0;
    values = v;
    return true;
}
