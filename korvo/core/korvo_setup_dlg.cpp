/*
 * Edits the run's measurement setup and plays a looped test tone while the input levels are shown.
 * values_ is the working copy: ShowValues puts values into the controls, ReadValues brings them
 * back, and the run's own setup changes when OK passes KorvoSetupApply. For the tone, OnGenerate
 * reads the edits, closes the devices, fills the generator buffer, starts the loop and then the
 * monitor, whose messages reach OnLevels through post_. Output must be stopped before the shared
 * buffer is filled again.
 */
#include "korvo/core/korvo_setup_dlg.h"

#include <chrono>
#include <thread>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_records.h"
#include "korvo/core/korvo_tone.h"
#include "platform/message_box.h"
#include "platform/numbers.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/peak_meter.h"

namespace {

// Used for both tone and monitor, so that output and input run in the same format.
constexpr int kToneFormat = 2;  // 16-bit
constexpr const char* kGenerateText = "Generate";
constexpr const char* kStopText = "Stop";

// Blocks the window's thread: no events are handled meanwhile, so the waits must stay short.
void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The order of the items matters: the selected index is what the dialog values store.
wxChoice* MakeChoice(wxWindow* parent, int id, std::initializer_list<wxString> items) {
    auto* c = new wxChoice(parent, id);
    for (const wxString& s : items) c->Append(s);
    return c;
}

// The list holds suggestions; the field stays editable, so a text such as "33.33" need not match
// an entry.
wxComboBox* MakeCombo(wxWindow* parent, int id, std::initializer_list<int> items) {
    auto* c = new wxComboBox(parent, id, wxS(""), wxDefaultPosition, wxSize(110, -1), 0, nullptr, wxCB_DROPDOWN);
    for (int f : items) c->Append(wxString::Format(wxS("%d"), f));
    return c;
}

}  // namespace

CKorvoSetup::CKorvoSetup(wxWindow* parent)
    : wxDialog(parent, kTemplate, wxS("Measurement Setup")), values_(KorvoSetupFromRun(*KorvoRunSetupGet())) {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* systemBox = new wxStaticBoxSizer(wxHORIZONTAL, this, wxS("Measurement System"));
    system_ = MakeChoice(systemBox->GetStaticBox(), kSystem,
                         {wxS("Single channel - Level"), wxS("Dual chanel - Frequency response")});
    systemBox->Add(system_, 1, wxALL, 4);
    top->Add(systemBox, 0, wxEXPAND | wxALL, 8);

    // Four columns take two label and control pairs per line, so the order of the row calls
    // decides the layout.
    auto* grid = new wxFlexGridSizer(4, 6, 10);
    auto row = [&](const wxString& label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 0, wxEXPAND);
    };
    auto edit = [this](int id) { return new wxTextCtrl(this, id, wxS(""), wxDefaultPosition, wxSize(90, -1)); };
    channel_ = MakeChoice(this, kResponseChannel, {wxS("Left"), wxS("Right")});
    rate_ = new wxChoice(this, kRate);
    for (int r : kKorvoRates) rate_->Append(wxString::Format(wxS("%d"), r));
    start_ = MakeCombo(this, kStart, {10, 20, 50, 100, 200, 500, 1000, 2000, 5000});
    stop_ = MakeCombo(this, kStop,
                      {200, 500, 1000, 2000, 5000, 10000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000});
    increment_ = MakeChoice(this, kIncrement, {wxS("1/6 octave"), wxS("1/12 octave"), wxS("1/24 octave"), wxS("1/48 octave")});
    auto* levelRow = new wxBoxSizer(wxHORIZONTAL);
    levelRow->Add(edit(kLevel), 1, wxALIGN_CENTER_VERTICAL);
    auto* spin = new wxSpinButton(this, kLevelSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // Each step is vetoed, so the position stays in the middle of its range:
    // neither arrow reaches an end, where the toolkit would disable it.
    spin->SetRange(-1, 1);
    spin->SetValue(0);
    levelRow->Add(spin, 0, wxALIGN_CENTER_VERTICAL);

    row(wxS("Response channel"), channel_);
    row(wxS("Sampling frequency (Hz)"), rate_);
    row(wxS("Start frequency (Hz)"), start_);
    row(wxS("Stop frequency (Hz)"), stop_);
    row(wxS("Frequency increment"), increment_);
    grid->Add(new wxStaticText(this, wxID_ANY, wxS("Generator level (dB re FS)")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(levelRow, 0, wxEXPAND);
    row(wxS("Min. integration time (ms)"), edit(kIntg));
    row(wxS("Transient time (ms)"), edit(kTransient));
    row(wxS("I/O delay (ms)"), edit(kIoDelay));
    row(wxS("Intra burst pause (ms)"), edit(kPause));
    top->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    autoOverlay_ = new wxCheckBox(this, kAutoOverlay, wxS("Set current response as overlay"));
    top->Add(autoOverlay_, 0, wxALL, 8);

    auto* tone = new wxStaticBoxSizer(wxVERTICAL, this, wxS("Test tone"));
    // The controls inside the frame are children of the static box, not of the dialog.
    wxWindow* tb = tone->GetStaticBox();
    auto* toneRow = new wxBoxSizer(wxHORIZONTAL);
    toneRow->Add(new wxStaticText(tb, wxID_ANY, wxS("Test frequency (Hz)")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    toneRow->Add(new wxTextCtrl(tb, kTestFrequency, wxS(""), wxDefaultPosition, wxSize(90, -1)), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    generate_ = new wxToggleButton(tb, kGenerate, wxString::FromUTF8(kGenerateText));
    toneRow->Add(generate_, 0, wxALIGN_CENTER_VERTICAL);
    tone->Add(toneRow, 0, wxALL, 4);
    meter_ = new CPeakMeter(tb, kMeter, wxDefaultPosition, wxSize(320, 34));
    tone->Add(meter_, 0, wxEXPAND | wxALL, 4);
    top->Add(tone, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, wxS("Default")), 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    meter_->SetRange(0.0, 90.0, 0);
    // Has to come after all controls exist, as it writes to them through their pointers and ids.
    ShowValues(values_);

    Bind(wxEVT_TOGGLEBUTTON, &CKorvoSetup::OnGenerate, this, kGenerate);
    Bind(wxEVT_SPIN_UP, &CKorvoSetup::OnLevelSpin, this, kLevelSpin);
    Bind(wxEVT_SPIN_DOWN, &CKorvoSetup::OnLevelSpin, this, kLevelSpin);
    Bind(wxEVT_BUTTON, &CKorvoSetup::OnDefault, this, kDefault);
    // The handlers for OK and Cancel do not skip the event, so the toolkit's own closing does not
    // run and a refused OK can leave the dialog open.
    Bind(wxEVT_BUTTON, &CKorvoSetup::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CKorvoSetup::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CKorvoSetup::OnClose, this);
    Bind(plat::EVT_POSTED_MESSAGE, &CKorvoSetup::OnLevels, this, int(UM_LEVELS_UPDATE));
    CentreOnParent();
}

// Covers a dialog destroyed without passing a button or close handler. The body runs before post_
// is destroyed, so the monitor is stopped while its target still exists.
CKorvoSetup::~CKorvoSetup() {
    KorvoRecStop();
    KorvoPlayStop();
}

// The search includes nested children, which the test frequency edit needs as it sits inside the
// static box. Null when the id is missing or belongs to another kind of control.
wxTextCtrl* CKorvoSetup::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

// The button's state is the sole record of a running tone, so a failed start has to release the
// button.
bool CKorvoSetup::Generating() const { return generate_->GetValue(); }

void CKorvoSetup::ShowValues(const KorvoSetupValues& v) {
    DlgSelect(system_, v.system);
    DlgSelect(channel_, v.responseChannel);
    DlgSelect(rate_, v.rateIndex);
    start_->SetValue(wxString::FromUTF8(v.startText));
    stop_->SetValue(wxString::FromUTF8(v.stopText));
    DlgSelect(increment_, v.incrementIndex);
    DlgShowFloat(Edit(kLevel), v.genLevelDb);
    DlgShowFloat(Edit(kIntg), v.intgMs);
    DlgShowFloat(Edit(kTransient), v.transientMs);
    DlgShowFloat(Edit(kIoDelay), v.ioDelayMs);
    DlgShowFloat(Edit(kPause), v.pauseMs);
    DlgShowFloat(Edit(kTestFrequency), v.testFrequency);
    autoOverlay_->SetValue(v.autoOverlay != 0);
}

// Works on a copy and assigns it at the end, so a refused edit leaves v as it was. The start and
// stop texts are taken unchecked; KorvoSetupApply checks them on OK, and a tone can therefore play
// while they are invalid.
bool CKorvoSetup::ReadValues(KorvoSetupValues& v) {
    KorvoSetupValues r = v;
    struct Field {
        int id;
        KorvoSetupRange range;
        float* value;
    };
    // The pointers lead into the copy r. The order of the entries decides which edit is reported
    // first when several are out of range.
    const Field fields[] = {
        {kLevel, kKorvoGenLevelRange, &r.genLevelDb},   {kIntg, kKorvoIntgRange, &r.intgMs},
        {kTransient, kKorvoTransientRange, &r.transientMs}, {kIoDelay, kKorvoIoDelayRange, &r.ioDelayMs},
        {kPause, kKorvoPauseRange, &r.pauseMs},         {kTestFrequency, kKorvoTestFrequencyRange, &r.testFrequency},
    };
    for (const Field& f : fields)
        if (!DlgReadFloat(Edit(f.id), f.range.lo, f.range.hi, *f.value)) return false;
    // A list without a selection keeps the value v came with.
    if (system_->GetSelection() != wxNOT_FOUND) r.system = system_->GetSelection();
    if (channel_->GetSelection() != wxNOT_FOUND) r.responseChannel = channel_->GetSelection();
    if (rate_->GetSelection() != wxNOT_FOUND) r.rateIndex = rate_->GetSelection();
    if (increment_->GetSelection() != wxNOT_FOUND) r.incrementIndex = increment_->GetSelection();
    r.startText = start_->GetValue().utf8_string();
    r.stopText = stop_->GetValue().utf8_string();
    r.autoOverlay = autoOverlay_->GetValue() ? 1 : 0;
    v = r;
    return true;
}

void CKorvoSetup::StopToneAndMonitor() {
    // The wait lets the devices settle; without an open device there is nothing to wait for.
    const bool open = audio::WaveIsInputOpen() || audio::WaveIsOutputOpen();
    KorvoRecStop();
    KorvoPlayStop();
    if (open) Wait(100);
}

bool CKorvoSetup::StartTone(const KorvoSetupValues& v) {
    const int rate = KorvoRateOfIndex(v.rateIndex);
    // The edit allows up to 20,000 Hz, so the refusal can occur at rates below 40,000 Hz; at
    // 44,100 Hz the limit is 22,050.
    if (!KorvoTestToneFits(v.testFrequency, rate)) {
        plat::MessageBox(kKorvoTestAboveRateText, plat::kBoxOk | plat::kBoxIconError, this);
        return false;
    }
    int length = 0;
    // The level is built into the samples, so a new level needs a new buffer. Both callers have
    // closed the output by now.
    KorvoGenSinePeriodic(v.testFrequency, KorvoTestToneAmplitude(v.genLevelDb), &length, KorvoGenBuffer(), rate,
                         kKorvoBufferLength);
    return KorvoPlayLoop(1, kToneFormat, KorvoGenBuffer(), length, rate) != 0;
}

void CKorvoSetup::ReleaseGenerate() {
    // Setting the value from code sends no toggle event, so OnGenerate is not entered again.
    generate_->SetValue(false);
    generate_->SetLabel(wxString::FromUTF8(kGenerateText));
}

void CKorvoSetup::OnGenerate(wxCommandEvent&) {
    // The toolkit has already flipped the button when the event arrives: not pressed means the
    // user asked to stop.
    if (!generate_->GetValue()) {
        StopToneAndMonitor();
        // A tiny level instead of zero: read as an amplitude it is -240 dB, while zero has no
        // logarithm.
        meter_->SetLevels(1e-12f, 1e-12f);
        generate_->SetLabel(wxString::FromUTF8(kGenerateText));
        return;
    }
    if (!ReadValues(values_)) {
        ReleaseGenerate();
        return;
    }
    StopToneAndMonitor();
    Wait(50);
    if (!StartTone(values_)) {
        ReleaseGenerate();
        return;
    }
    Wait(50);
    // The level messages go to this dialog's post target; the rate is the one the tone was just
    // started with.
    KorvoMonitorStart(kToneFormat, KorvoRateOfIndex(values_.rateIndex), post_.Handle());
    meter_->ResetPeaks();
    generate_->SetLabel(wxString::FromUTF8(kStopText));
}

void CKorvoSetup::OnLevelSpin(wxSpinEvent& e) {
    e.Veto();  // the spin's own position means nothing
    // Up raises the level (a negative delta), down lowers it.
    const int delta = e.GetEventType() == wxEVT_SPIN_UP ? -1 : 1;
    // A refused edit leaves a running tone as it is. Since all edits are read, a test frequency
    // typed meanwhile takes effect with this step too.
    if (!ReadValues(values_)) return;
    const bool playing = audio::WaveIsOutputOpen();
    if (playing) KorvoPlayStop();
    // With -20 dB shown, the up arrow gives delta -1 and so -19 dB.
    values_.genLevelDb = KorvoSetupLevelSpin(values_.genLevelDb, delta);
    DlgShowFloat(Edit(kLevel), values_.genLevelDb);
    // The monitor keeps running while the tone starts again.
    if (playing && !StartTone(values_)) {
        KorvoRecStop();
        meter_->SetLevels(1e-12f, 1e-12f);
        ReleaseGenerate();
    }
}

void CKorvoSetup::OnDefault(wxCommandEvent&) {
    StopToneAndMonitor();
    ReleaseGenerate();
    // KorvoSetupDefault keeps the system found in values_, so the current selection is stored
    // first; otherwise the list would jump back to the one last read. The other edits are not
    // read, and an invalid entry cannot block Default.
    if (system_->GetSelection() != wxNOT_FOUND) values_.system = system_->GetSelection();
    KorvoSetupDefault(values_, *KorvoRunSetupDefault());
    ShowValues(values_);
}

void CKorvoSetup::OnOk(wxCommandEvent&) {
    // On a range message the dialog stays open and a running tone goes on; past this point the
    // tone ends even if the setup is refused.
    if (!ReadValues(values_)) return;
    StopToneAndMonitor();
    ReleaseGenerate();
    const KorvoSetupVerdict verdict = KorvoSetupApply(values_, *KorvoRunSetupGet());
    if (verdict.ok) {
        EndModal(wxID_OK);
        return;
    }
    // A refusal with a focus control shows the error icon, the stop frequency against the rate
    // (focus 0) the warning icon. A lone sign has no message and just moves the focus.
    if (!verdict.message.empty())
        plat::MessageBox(verdict.message,
                         plat::kBoxOk | (verdict.focus != 0 ? plat::kBoxIconError : plat::kBoxIconWarning), this);
    if (verdict.focus != 0)
        if (wxWindow* w = FindWindow(verdict.focus)) w->SetFocus();
}

// values_ is dropped with the dialog, so the run's setup keeps its former values.
void CKorvoSetup::OnCancel(wxCommandEvent&) {
    StopToneAndMonitor();
    EndModal(wxID_CANCEL);
}

void CKorvoSetup::OnClose(wxCloseEvent&) {
    StopToneAndMonitor();
    // EndModal is valid for a modal dialog alone; shown otherwise, the window is hidden and its
    // owner still has to destroy it.
    if (IsModal()) EndModal(wxID_CANCEL);
    else Hide();
}

// The message serves as a signal: the peaks are read when it is handled, not taken from the event.
void CKorvoSetup::OnLevels(plat::PostedMessageEvent&) { meter_->SetLevels(KorvoPeakLeft(), KorvoPeakRight()); }
