/*
 * Builds the analysis and generator setup dialogs, which work on a copy of the caller's values.
 * The constructor fills the controls from it, OK reads and range-checks them into result, and a
 * value out of range keeps the dialog open. The generator dialog can also play its signal while
 * open: StartTest fills the generator buffer, loops it and starts the input monitor, whose posted
 * messages drive the peak meter. The ways out of that dialog close the devices again.
 */
#include "tumo/tumo_setup_dlg.h"

#include <algorithm>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_messages.h"
#include "platform/numbers.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/peak_meter.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_generator.h"

namespace {

// The grid has two columns, so exactly two items per call keep label and control in one row. The
// parent window owns and deletes both.
void AddRow(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, wxWindow* control) {
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 0, wxEXPAND);
}

// The order of the items matters: the position is the value that is stored, such as 0 left and 1
// right for the reference channel.
wxChoice* MakeChoice(wxWindow* parent, int id, std::initializer_list<wxString> items) {
    auto* c = new wxChoice(parent, id);
    for (const wxString& s : items) c->Append(s);
    return c;
}

wxSizer* OkCancel(wxWindow* parent, int extraId = 0, const char* extraLabel = nullptr) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (extraId) buttons->Add(new wxButton(parent, extraId, wxString::FromUTF8(extraLabel)), 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(parent, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(parent, wxID_CANCEL, wxS("Cancel")), 0);
    return buttons;
}

// Also called when nothing runs, for example by the destructor after OK has already closed the
// devices.
void CloseDevices() {
    TumoRecStop();
    TumoPlayStop();
}

}  // namespace

// ---------------------------------------------------------------- CAnalysisSetup

CAnalysisSetup::CAnalysisSetup(wxWindow* parent, const TumoAnalysisSetupValues& values)
    : wxDialog(parent, 132, wxS("Measurement Setup")), result(values) {
    auto* grid = new wxFlexGridSizer(2, 5, 10);
    auto edit = [this](int id) { return new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(100, -1)); };
    AddRow(this, grid, wxS("Reference channel"), MakeChoice(this, kRefChannel, {wxS("Left"), wxS("Right")}));
    AddRow(this, grid, wxS("Reference Resistor"), edit(kRref));
    AddRow(this, grid, wxS("High cut-off"), edit(kHighCut));
    AddRow(this, grid, wxS("Low cut-off"), edit(kLowCut));
    auto* rates = new wxChoice(this, kRate);
    // Filled from kTumoRates so that a position equals TumoRateToIndex; a rate outside the table
    // has index 9, one past the last entry.
    for (int r : kTumoRates) rates->Append(wxString::FromUTF8(std::to_string(r)));
    AddRow(this, grid, wxS("Sampling rate (Hz)"), rates);
    AddRow(this, grid, wxS("Frequency increment"), MakeChoice(this, kResolution, {wxS("1/24 octave"), wxS("1/48 octave")}));
    AddRow(this, grid, wxS("Min. integration time (ms)"), edit(kIntg));
    AddRow(this, grid, wxS("Transient time (ms)"), edit(kTransient));
    AddRow(this, grid, wxS("Intra burst pause (ms)"), edit(kPause));
    AddRow(this, grid, wxS("FFT size"), MakeChoice(this, kFftSize, {wxS("32768"), wxS("65536"), wxS("131072")}));
    AddRow(this, grid, wxS("Averaging"), MakeChoice(this, kAveraging, {wxS("None"), wxS("Linear"), wxS("Exp")}));
    AddRow(this, grid, wxS("Max averages "), edit(kMaxAverages));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 10);
    top->Add(new wxCheckBox(this, kAsync, wxS("Asynchronous averaging")), 0, wxLEFT | wxRIGHT, 10);
    top->Add(OkCancel(this, kDefault, "Default"), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    Show(values);
    // Default refills the controls and leaves result alone, so Cancel still discards it.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Show(TumoAnalysisSetupFrom(*TumoMeasureSetupDefault())); },
         kDefault);
    Bind(wxEVT_BUTTON, &CAnalysisSetup::OnOk, this, wxID_OK);
    CentreOnParent();
}

wxTextCtrl* CAnalysisSetup::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxChoice* CAnalysisSetup::Choice(int id) const { return dynamic_cast<wxChoice*>(FindWindow(id)); }

void CAnalysisSetup::Show(const TumoAnalysisSetupValues& v) {
    DlgSelect(Choice(kRefChannel), v.refChannel);
    DlgShowFloat(Edit(kRref), v.referenceResistor);
    DlgShowFloat(Edit(kHighCut), v.highCutOff);
    DlgShowFloat(Edit(kLowCut), v.lowCutOff);
    DlgSelect(Choice(kRate), v.rateIndex);
    DlgSelect(Choice(kResolution), v.resolutionIndex);
    DlgShowFloat(Edit(kIntg), v.intgTimeMs);
    DlgShowFloat(Edit(kTransient), v.transientMs);
    DlgShowFloat(Edit(kPause), v.pauseMs);
    DlgSelect(Choice(kFftSize), v.fftIndex);
    DlgSelect(Choice(kAveraging), v.avgType);
    Edit(kMaxAverages)->ChangeValue(wxString::FromUTF8(std::to_string(v.maxAverages)));
    dynamic_cast<wxCheckBox*>(FindWindow(kAsync))->SetValue(v.asynchronous);
}

// Stops at the first bad field, and the fields before it are already written to v by then. Callers
// therefore pass a copy and take it over on success.
bool CAnalysisSetup::Read(TumoAnalysisSetupValues& v) {
    struct Field {
        int id;
        TumoFloatRange range;
        float* value;
    };
    const Field fields[] = {{kRref, kTumoRrefRange, &v.referenceResistor},  {kHighCut, kTumoHighCutRange, &v.highCutOff},
                            {kLowCut, kTumoLowCutRange, &v.lowCutOff},      {kIntg, kTumoIntgRange, &v.intgTimeMs},
                            {kTransient, kTumoTransientRange, &v.transientMs}, {kPause, kTumoPauseRange, &v.pauseMs}};
    for (const Field& f : fields)
        if (!DlgReadFloat(Edit(f.id), f.range.lo, f.range.hi, *f.value)) return false;
    if (!DlgReadInt(Edit(kMaxAverages), kTumoMaxAveragesLo, kTumoMaxAveragesHi, v.maxAverages)) return false;
    // A list left without a selection keeps its value.
    auto pick = [this](int id, int& value) {
        if (const int s = Choice(id)->GetSelection(); s != wxNOT_FOUND) value = s;
    };
    pick(kRefChannel, v.refChannel);
    pick(kRate, v.rateIndex);
    pick(kResolution, v.resolutionIndex);
    pick(kFftSize, v.fftIndex);
    pick(kAveraging, v.avgType);
    v.asynchronous = dynamic_cast<wxCheckBox*>(FindWindow(kAsync))->GetValue();
    return true;
}

void CAnalysisSetup::OnOk(wxCommandEvent&) {
    TumoAnalysisSetupValues v = result;
    if (!Read(v)) return;  // the range message was shown; the dialog stays open
    result = v;
    EndModal(wxID_OK);
}

// ---------------------------------------------------------------- CGenDlg

CGenDlg::CGenDlg(wxWindow* parent, const TumoGenDlgValues& values, int rate, int fftLength)
    : wxDialog(parent, 144, wxS("Generator Setup")), result(values), rate_(rate), fftLength_(fftLength) {
    auto* grid = new wxFlexGridSizer(2, 5, 10);
    type_ = MakeChoice(this, kType, {wxS("Pink PN"), wxS("Sine")});
    AddRow(this, grid, wxS("Generator"), type_);
    AddRow(this, grid, wxS("Pink cut-off (Hz)"), new wxTextCtrl(this, kPinkCorner, wxS(""), wxDefaultPosition, wxSize(100, -1)));
    level_ = new wxChoice(this, kLevel);
    // Position i stands for -i dB, so position 6 reads -6dB; StartTest turns it back into a level
    // by negating it.
    for (int i = 0; i < kTumoGenLevels; ++i) level_->Append(wxString::Format(wxS("%ddB"), -i));
    AddRow(this, grid, wxS("Output level"), level_);
    AddRow(this, grid, wxS("Sine freq. (Hz)"), new wxTextCtrl(this, kSineFreq, wxS(""), wxDefaultPosition, wxSize(100, -1)));
    test_ = new wxToggleButton(this, kTest, wxS("Test "));
    meter_ = new CPeakMeter(this, kMeter, wxDefaultPosition, wxSize(260, 40));
    meter_->SetRange(0, 90, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 10);
    top->Add(test_, 0, wxLEFT | wxRIGHT, 10);
    top->Add(meter_, 0, wxEXPAND | wxALL, 10);
    top->Add(OkCancel(this), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    DlgSelect(type_, values.type);
    DlgShowFloat(Edit(kPinkCorner), values.pinkCorner);
    DlgSelect(level_, values.levelIndex);
    DlgShowFloat(Edit(kSineFreq), values.sineFrequency);

    Bind(wxEVT_TOGGLEBUTTON, &CGenDlg::OnTest, this, kTest);
    Bind(wxEVT_CHOICE, &CGenDlg::OnLevel, this, kLevel);
    Bind(wxEVT_CHOICE, &CGenDlg::OnType, this, kType);
    Bind(wxEVT_BUTTON, &CGenDlg::OnOk, this, wxID_OK);
    // Skip lets the dialog's own Cancel handling run after this, which ends the modal loop.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        CloseDevices();
        e.Skip();
    }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CGenDlg::OnClose, this);
    // The monitor is given target_ and reports through posted messages, so the meter is updated
    // from the GUI event loop.
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnLevels(); }, int(UM_LEVELS_UPDATE));
    CentreOnParent();
}

// Covers an end that passes through none of the handlers, such as the parent destroying the dialog
// during a test.
CGenDlg::~CGenDlg() { CloseDevices(); }

wxTextCtrl* CGenDlg::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

bool CGenDlg::Read(TumoGenDlgValues& v) {
    if (!DlgReadFloat(Edit(kPinkCorner), kTumoPinkCornerRange.lo, kTumoPinkCornerRange.hi, v.pinkCorner) ||
        !DlgReadFloat(Edit(kSineFreq), kTumoSineFreqRange.lo, kTumoSineFreqRange.hi, v.sineFrequency))
        return false;
    if (type_->GetSelection() != wxNOT_FOUND) v.type = type_->GetSelection();
    if (level_->GetSelection() != wxNOT_FOUND) v.levelIndex = level_->GetSelection();
    return true;
}

// Also restarts a running test. On false the monitor of an earlier test may still be running, so
// the callers close the devices and release the button.
bool CGenDlg::StartTest() {
    TumoGenDlgValues v = result;
    if (!Read(v)) return false;
    // The loop was started on the generator buffer, so it stops before the buffer is rewritten
    // below.
    TumoPlayStop();
    wxMilliSleep(50);
    TumoSetNoiseLevel(-float(v.levelIndex));
    // One loop period is the FFT length, cut to what the buffer holds: 32768 stays as it is,
    // 524288 would become 262144.
    const int n = std::min(fftLength_, kTumoBufferLength);
    if (v.type == 1) {
        // The returned frequency replaces the typed one, both in the field and in result, so the
        // user sees what is played.
        v.sineFrequency = TumoGenTestSine(v, TumoGenBuffer(), rate_, n);
        Edit(kSineFreq)->ChangeValue(wxString::FromUTF8(plat::FormatFixed(v.sineFrequency, 3)));
    } else {
        TumoSetPinkCorner(v.pinkCorner);
        if (!TumoPinkNoisePeriodic(n, TumoGenBuffer(), rate_)) return false;
    }
    // Stored before playback is tried, so result can change without OK; the modal return code
    // tells the caller how the dialog ended.
    result = v;
    if (!TumoPlayLoop(2, 2, TumoGenBuffer(), n, rate_)) return false;
    TumoMonitorStart(2, rate_, target_.Handle());
    heldLeft_ = heldRight_ = 0.00001f;
    meter_->ResetPeaks();
    return true;
}

void CGenDlg::StopTest() { CloseDevices(); }

void CGenDlg::OnTest(wxCommandEvent&) {
    // The button has already switched when the event arrives: a value of false means it was just
    // released.
    if (!test_->GetValue()) {
        StopTest();
        return;
    }
    if (!StartTest()) {
        CloseDevices();
        // SetValue sends no event, so this does not run OnTest again.
        test_->SetValue(false);
    }
}

void CGenDlg::OnLevel(wxCommandEvent&) {
    // An open output means a test is playing. StartTest sets the level before it fills the buffer,
    // hence the full restart.
    if (audio::WaveIsOutputOpen() && !StartTest()) {
        CloseDevices();
        test_->SetValue(false);
    }
}

void CGenDlg::OnType(wxCommandEvent&) {
    // Unlike a new level, a new type ends the test; the user starts the next one with the button.
    CloseDevices();
    test_->SetValue(false);
}

void TumoShowInputLevels(CPeakMeter* meter, float& heldLeft, float& heldRight) {
    // The floor of 0.00001 corresponds to -100 dB (20 log10), so silence still has a finite level.
    const float left = std::max(TumoPeakLeft(), 0.00001f), right = std::max(TumoPeakRight(), 0.00001f);
    // The held values can only rise until StartTest puts them back to the floor; the meter itself
    // gets the current levels.
    heldLeft = std::max(heldLeft, left);
    heldRight = std::max(heldRight, right);
    meter->SetLevels(left, right);
}

void CGenDlg::OnLevels() { TumoShowInputLevels(meter_, heldLeft_, heldRight_); }

void CGenDlg::OnOk(wxCommandEvent&) {
    TumoGenDlgValues v = result;
    // On a bad value the dialog stays open and a running test goes on.
    if (!Read(v)) return;
    result = v;
    CloseDevices();
    EndModal(wxID_OK);
}

void CGenDlg::OnClose(wxCloseEvent& e) {
    CloseDevices();
    e.Skip();
}
